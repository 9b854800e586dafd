#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/maps/NVXMapStyleRule.h"

// What reading a style text gave: the rules, or why there are none.
struct NVXMapStyleParseResult {
  bool ok = false;
  std::vector<NVXMapStyleRule> rules;
  int64_t errorCode = 0;  // an NVXMapStyleErrorCode when not ok
  std::string failure;    // "<path>: <what is wrong>", or the JSON syntax error
};

// Reads the style language: a JSON array of rules, each an object with an optional
// "featureType", an optional "elementType" and "stylers", an array of one-key objects. Every
// name, type and range is checked; the first fault found is reported with its path
// ("[1].stylers[0].visibility").
class NVXMapStyleParser {
 public:
  static NVXMapStyleParseResult parse(const std::string& text);
};
