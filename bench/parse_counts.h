#pragma once

#include <string>

// How often one file is opened, and how often the decoders and the metadata
// library begin to parse a picture, counted by standing in for the libraries'
// entry points (the benchmark's executable exports its own definitions, which
// pass every call on). Counts are for the calls made since `watch`.
struct ParseCounts {
    int opens = 0;     // of the watched file, by any library
    int decoders = 0;  // PNG and JPEG headers read, TIFFs opened
    int metadata = 0;  // pictures opened by the metadata library
};

void watch(const std::string& path);
ParseCounts counted();
