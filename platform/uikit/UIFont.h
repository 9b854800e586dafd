#pragma once

#include <string>

// A font of the system family at a size in points, regular, bold or italic.
struct UIFont {
  double pointSize = 17;
  bool bold = false;
  bool italic = false;

  static UIFont systemFontOfSize(double size) { return {size, false, false}; }
  static UIFont boldSystemFontOfSize(double size) { return {size, true, false}; }
  static UIFont italicSystemFontOfSize(double size) { return {size, false, true}; }

  // The distance between two baselines.
  double lineHeight() const { return pointSize * 1.2; }
  std::string description() const;

  friend bool operator==(const UIFont&, const UIFont&) = default;
};
