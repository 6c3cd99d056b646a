#pragma once

#include <string>
#include <vector>

// `tonavex-cli enhance IN... (-o OUT | --out-dir DIR) [--preset NAME |
// --settings FILE] [--format F] [--quality Q] [-j N]`: presets or a settings
// file applied to photos at full size, N at a time. Returns the exit code.
int runEnhanceCommand(const std::vector<std::string>& args);

extern const char* const kEnhanceUsage;
