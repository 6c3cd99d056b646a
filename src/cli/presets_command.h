#pragma once

#include <string>
#include <vector>

// `tonavex-cli presets`: the built-in and user presets, one title a line.
int runPresetsCommand(const std::vector<std::string>& args);

extern const char* const kPresetsUsage;
