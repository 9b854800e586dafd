#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A table for people on a terminal: a header row and rows of cells in columns as wide as
// their widest cell, measured in terminal columns (combining marks take none, East Asian wide
// characters two). Cells longer than the column limit are cut with "…"; text that is not
// UTF-8 is shown with U+FFFD, and control characters as spaces.
class NVXTextTable {
 public:
  static constexpr std::size_t kMaxColumnWidth = 40;

  explicit NVXTextTable(std::vector<std::string> header) : header_(std::move(header)) {}
  // A right-aligned column (numbers).
  void alignRight(std::size_t column);
  void addRow(std::vector<std::string> cells);
  std::size_t rowCount() const { return rows_.size(); }
  void print(std::FILE* out) const;

  // The columns a text takes on a terminal.
  static std::size_t displayWidth(const std::string& text);

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> right_;
};
