#pragma once

#include <optional>
#include <string>

// An option's value as a finite number: the whole text must be one ("nan",
// "inf" and "5x" are not).
std::optional<double> finiteNumber(const std::string& text);
