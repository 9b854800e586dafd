#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/places/NVXSharedArray.h"

// A file of arrays (sections) kept beside a places database so that opening it maps its
// indexes instead of building them: memory-mapped, read where a search goes.
//
// The file names the database state it was made from (a key the caller derives from the
// database) and holds a format version, the byte order, each section's element size and a
// checksum of everything in it. A file that is short, corrupt, of another version or layout,
// or made from another state of the database is refused, and the caller builds again; the
// checksum is computed through the mapping a piece at a time, each piece released once hashed,
// so checking it does not leave the file resident. Written to a temporary file beside, then renamed
// over the old one, so a reader never sees half a file. The classes that read sections check what
// could make them read out of bounds (sizes, positions), so a file that passes these checks by
// design or by chance can give wrong answers but never unsafe ones; fuzz builds skip the key and
// the checksums to reach those checks.
class NVXPlacesIndexFile final : public std::enable_shared_from_this<NVXPlacesIndexFile> {
 public:
  static constexpr uint32_t kFormatVersion = 1;

  // Collects the sections of a file to write; it reads them when written, so they must live
  // until then.
  class Writer {
   public:
    template <class T>
    void add(uint32_t id, const T* data, std::size_t count) {
      parts_.push_back({id, static_cast<uint32_t>(sizeof(T)), data, count * sizeof(T)});
    }
    template <class T>
    void add(uint32_t id, const NVXSharedArray<T>& array) {
      add(id, array.data(), array.size());
    }
    template <class T>
    void add(uint32_t id, const std::vector<T>& values) {
      add(id, values.data(), values.size());
    }
    // False when it cannot be written (a read-only folder, a full disk); nothing is left
    // behind then, and a file already there stays as it was.
    bool writeToPathKey(const std::string& path, uint64_t key) const;

   private:
    struct Part {
      uint32_t id;
      uint32_t elementSize;
      const void* data;
      std::size_t bytes;
    };
    std::vector<Part> parts_;
  };

  // The file at `path` made for `key`, or null when there is none fit to use.
  static std::shared_ptr<const NVXPlacesIndexFile> openPathKey(const std::string& path,
                                                               uint64_t key);
  ~NVXPlacesIndexFile();
  NVXPlacesIndexFile(const NVXPlacesIndexFile&) = delete;
  NVXPlacesIndexFile& operator=(const NVXPlacesIndexFile&) = delete;

  // The section's elements, viewing the mapping (which they keep alive); false when the file
  // has no such section or its elements are not of T's size.
  template <class T>
  bool section(uint32_t id, NVXSharedArray<T>* out) const {
    const Section* found = find(id);
    if (!found || found->elementSize != sizeof(T) || found->bytes % sizeof(T) != 0) return false;
    *out = NVXSharedArray<T>(shared_from_this(), reinterpret_cast<const T*>(base_ + found->offset),
                             found->bytes / sizeof(T));
    return true;
  }

  // Bytes of the file (mapped, not necessarily resident).
  std::size_t size() const { return size_; }

  struct Section {
    uint32_t id;
    uint32_t elementSize;
    uint64_t offset;
    uint64_t bytes;
  };

 private:
  NVXPlacesIndexFile() = default;
  const Section* find(uint32_t id) const;

  const unsigned char* base_ = nullptr;
  std::size_t size_ = 0;
  std::vector<Section> sections_;
};
