#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSLog.h"

// Collects what the platform logs while it lives, instead of writing it to standard error.
class LogCapture {
 public:
  LogCapture() {
    previous_ = NSLogSetSink([this](const std::string& line) { lines_.push_back(line); });
  }
  ~LogCapture() { NSLogSetSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t count() const { return lines_.size(); }
  // Lines containing the text.
  std::size_t countContaining(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : lines_)
      n += line.find(text) != std::string::npos;
    return n;
  }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  NSLogSink previous_;
};
