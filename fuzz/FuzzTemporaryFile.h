#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// A file of the fuzz target's own under /tmp, for code that reads a path: rewritten with each
// input, removed when the target exits.
class FuzzTemporaryFile {
 public:
  explicit FuzzTemporaryFile(const std::string& name)
      : path_("/tmp/nvx-fuzz-" + std::to_string(getpid()) + "-" + name) {}
  ~FuzzTemporaryFile() { unlink(path_.c_str()); }
  FuzzTemporaryFile(const FuzzTemporaryFile&) = delete;
  FuzzTemporaryFile& operator=(const FuzzTemporaryFile&) = delete;

  const std::string& write(const uint8_t* data, size_t size) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
