#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A row's position in a sectioned list: a section and a row within it. A small value: two
// index paths for the same position are equal, and they order by section, then row.
struct NSIndexPath {
 public:
  NSIndexPath() = default;
  static NSIndexPath indexPathForRowInSection(int64_t row, int64_t section) {
    return NSIndexPath(section, row);
  }

  int64_t section() const { return section_; }
  int64_t row() const { return row_; }

  // "<NSIndexPath> {length = 2, path = 0 - 3}" for row 3 of section 0: the same text for the
  // same position, a different one for every other position.
  std::string description() const;

  friend bool operator==(const NSIndexPath&, const NSIndexPath&) = default;
  friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;

 private:
  NSIndexPath(int64_t section, int64_t row) : section_(section), row_(row) {}

  // Declared in this order so that the defaulted comparison orders by section first.
  int64_t section_ = 0;
  int64_t row_ = 0;
};

// "%@" formats an index path as its description.
std::string NSFormatArgument(const NSIndexPath& indexPath);

template <>
struct std::hash<NSIndexPath> {
  std::size_t operator()(const NSIndexPath& indexPath) const noexcept {
    std::size_t h = std::hash<int64_t>()(indexPath.section());
    return h ^
           (std::hash<int64_t>()(indexPath.row()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};
