#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers as a person writes them on a command line or in a script: the whole text must be
// the number (no blanks, no trailing characters, no leading '+').

// A finite decimal number ("47.37", "-3", "1e2"); nothing for "nan", "inf" and the like.
std::optional<double> NVXDemoParseFiniteNumber(std::string_view text);
// A decimal integer in int64_t's range.
std::optional<int64_t> NVXDemoParseInteger(std::string_view text);
