#pragma once

#include <optional>
#include <string>

#include "platform/uikit/UIColor.h"

enum NVXMapStyleVisibility : int {
  NVXMapStyleVisibilityOn = 0,
  NVXMapStyleVisibilityOff = 1,
  NVXMapStyleVisibilitySimplified = 2,
};

// The stylers of a rule, or the stylers in force for one feature and element once the rules
// are merged; a styler not given is empty.
struct NVXMapStyleStylers {
  std::optional<NVXMapStyleVisibility> visibility;
  std::optional<UIColor> color;
  std::optional<UIColor> hue;
  std::optional<double> lightness;   // -100 ... 100
  std::optional<double> saturation;  // -100 ... 100
  std::optional<double> gamma;       // 0.01 ... 10
  std::optional<double> weight;      // greater than 0

  // Takes every styler the other one gives.
  void mergeFrom(const NVXMapStyleStylers& later);
  friend bool operator==(const NVXMapStyleStylers&, const NVXMapStyleStylers&) = default;
};

// One rule of a style: what it applies to and what it changes.
struct NVXMapStyleRule {
  std::string featureType = "all";
  std::string elementType = "all";
  NVXMapStyleStylers stylers;
};
