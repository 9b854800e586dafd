#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// A name for one case of a table of test cases, made from the text that tells it (a script
// line, an option): its position first, so names stay unique, then its letters and digits
// with every other run of characters as one '_' ("7_location_nan_8"), as GoogleTest allows.
inline std::string ReadableTestName(std::size_t index, const std::string& text) {
  std::string name = std::to_string(index);
  bool gap = true;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      if (gap) name += '_';
      name += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}
