#pragma once

#include <vector>

#include "imaging/filters/filter.h"

// The table of named filters: keys, documented defaults and what each does.
namespace FilterKernels {

std::vector<FilterSpec> specs();

}  // namespace FilterKernels
