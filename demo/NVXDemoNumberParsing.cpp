/*
 * Reads numbers with from_chars, which ignores the locale and skips no blanks, and then requires
 * that it stopped at the very end: "12px" stops at the p and gives nothing.
 */
#include "demo/NVXDemoNumberParsing.h"

#include <charconv>
#include <cmath>

std::optional<double> NVXDemoParseFiniteNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // from_chars accepts "nan" and "inf", so they are turned away here.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> NVXDemoParseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}
