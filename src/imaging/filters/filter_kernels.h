#pragma once

#include <vector>

#include "imaging/filters/filter.h"

// The table of named filters: keys, documented defaults and what each does.
namespace FilterKernels {

// The unsharp mask's radius of "CISharpenLuminance", its default.
inline constexpr float kSharpenRadius = 1.69f;

std::vector<FilterSpec> specs();

}  // namespace FilterKernels
