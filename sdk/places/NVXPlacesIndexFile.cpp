/*
 * Writes arrays into one checksummed file and maps such a file back for reading. The layout is a
 * 64-byte header, a table of sections, then the sections' bytes, each padded with zeros to a
 * multiple of 64. The writer lays out the table, hashes the payload and then the header with the
 * table, and writes to a temporary file that it renames into place. The reader goes from cheap
 * checks to costly ones: header fields, table hash, section bounds, and last the payload hash
 * through the mapping. Both sides must agree byte for byte on layout and padding.
 */
#include "sdk/places/NVXPlacesIndexFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <atomic>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'N', 'V', 'X', 'P', 'I', 'D', 'X', '\n'};
// Written in the machine's byte order: a machine of the other order reads it differently.
constexpr uint32_t kByteOrder = 0x01020304;
// The mapping starts on a page boundary, so a section at a multiple of 64 is also aligned for the
// element type it is viewed as.
constexpr std::size_t kAlignment = 64;
// Checked by the reader before it allocates the table, so a damaged count cannot ask for more than
// 64 entries of 24 bytes.
constexpr uint32_t kMaxSections = 64;

// Written and read as raw memory, so a change of field order or size changes the format and needs
// a new kFormatVersion.
struct Header {
  char magic[8];
  uint32_t version;
  uint32_t byteOrder;
  uint64_t key;
  uint64_t fileBytes;
  uint32_t sectionCount;
  uint32_t reserved;
  // Of every byte after the section table.
  uint64_t payloadHash;
  // Of the header up to here and the section table.
  uint64_t tableHash;
  char padding[8];
};
// These sizes leave no room for compiler padding, whose undefined bytes would end up in the file
// and its hash.
static_assert(sizeof(Header) == 64);
static_assert(sizeof(NVXPlacesIndexFile::Section) == 24);

// Rounds up to a multiple of 64: 0 stays 0, 1 gives 64, 64 stays 64 and 100 gives 128.
std::size_t aligned(std::size_t offset) {
  return (offset + kAlignment - 1) / kAlignment * kAlignment;
}

// Covers the 48 bytes before tableHash, payloadHash among them, so that field must be final before
// this is called.
uint64_t tableHashOf(const Header& header, const std::vector<NVXPlacesIndexFile::Section>& table) {
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  XXH3_64bits_update(state, &header, offsetof(Header, tableHash));
  XXH3_64bits_update(state, table.data(), table.size() * sizeof(table[0]));
  uint64_t hash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  return hash;
}

// Goes on after short writes and interrupted calls. With no bytes to write it succeeds without
// touching the data, which empty sections rely on.
bool writeAll(int fd, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t written = ::write(fd, at, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    bytes -= static_cast<std::size_t>(written);
  }
  return true;
}

bool readAllAt(int fd, void* data, std::size_t bytes, off_t offset) {
  char* at = static_cast<char*>(data);
  while (bytes > 0) {
    ssize_t got = ::pread(fd, at, bytes, offset);
    if (got < 0 && errno == EINTR) continue;
    // 0 means the file ended early, which counts as failure like an error does.
    if (got <= 0) return false;
    at += got;
    bytes -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Closes the descriptor however the function is left.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool NVXPlacesIndexFile::Writer::writeToPathKey(const std::string& path, uint64_t key) const {
  if (parts_.size() > kMaxSections) return false;
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kFormatVersion;
  header.byteOrder = kByteOrder;
  header.key = key;
  header.sectionCount = static_cast<uint32_t>(parts_.size());
  std::size_t payloadStart = aligned(sizeof(Header) + parts_.size() * sizeof(Section));
  std::vector<Section> table;
  std::size_t offset = payloadStart;
  // With three parts of 100, 0 and 10 bytes the payload starts at 192 (64 + 72, rounded up). The
  // offsets are 192, 320 and 320, and the file ends at 384.
  for (const auto& part : parts_) {
    table.push_back({part.id, part.elementSize, offset, part.bytes});
    offset = aligned(offset + part.bytes);
  }
  header.fileBytes = offset;

  // The payload's hash, as the reader computes it: sections and the padding between them.
  static const char zeros[kAlignment] = {};
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  // Must feed the same bytes in the same order as the writing loop below, or the reader would
  // refuse the file.
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    XXH3_64bits_update(state, parts_[i].data, parts_[i].bytes);
    std::size_t end = table[i].offset + table[i].bytes;
    XXH3_64bits_update(state, zeros, aligned(end) - end);
  }
  header.payloadHash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  header.tableHash = tableHashOf(header, table);

  // Process id and counter keep writers of the same path apart, across processes and threads;
  // O_EXCL refuses a name already taken.
  static std::atomic<unsigned> counter{0};
  std::string temporary =
      path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) return false;
  bool ok = writeAll(file.fd, &header, sizeof header) &&
            writeAll(file.fd, table.data(), table.size() * sizeof(Section)) &&
            writeAll(file.fd, zeros, payloadStart - sizeof header - table.size() * sizeof(Section));
  for (std::size_t i = 0; ok && i < parts_.size(); ++i) {
    std::size_t end = table[i].offset + table[i].bytes;
    ok = writeAll(file.fd, parts_[i].data, parts_[i].bytes) &&
         writeAll(file.fd, zeros, aligned(end) - end);
  }
  ok = ok && ::close(file.fd) == 0;
  file.fd = -1;
  // The temporary file lies in the same folder, so the rename replaces the old file in one step.
  // Readers that have the old one mapped keep its contents.
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::shared_ptr<const NVXPlacesIndexFile> NVXPlacesIndexFile::openPathKey(const std::string& path,
                                                                          uint64_t key) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return nullptr;
  struct stat status;
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  auto fileBytes = static_cast<uint64_t>(status.st_size);
  Header header;
  if (fileBytes < sizeof header || !readAllAt(file.fd, &header, sizeof header, 0)) return nullptr;
  // Comparing the recorded size with the real one catches a truncated or extended file before
  // anything is mapped.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kFormatVersion ||
      header.byteOrder != kByteOrder || header.fileBytes != fileBytes ||
      header.sectionCount > kMaxSections)
    return nullptr;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  if (header.key != key) return nullptr;
#endif
  std::vector<Section> table(header.sectionCount);
  std::size_t payloadStart = aligned(sizeof header + table.size() * sizeof(Section));
  if (payloadStart > fileBytes ||
      !readAllAt(file.fd, table.data(), table.size() * sizeof(Section), sizeof header))
    return nullptr;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  if (tableHashOf(header, table) != header.tableHash) return nullptr;
#endif
  uint64_t next = payloadStart;
  // Requiring each offset to equal `next` rules out gaps and overlaps, and keeps the subtraction
  // from wrapping, as `next` is at most fileBytes. One section of 100 bytes starts at 128, ends at
  // 228 and needs a file of exactly 256.
  for (const auto& section : table) {
    // In order, aligned, inside the file (each bound checked before it is added to).
    if (section.offset != next || section.bytes > fileBytes - section.offset) return nullptr;
    next = aligned(section.offset + section.bytes);
    if (next > fileBytes) return nullptr;
  }
  if (next != fileBytes) return nullptr;

  // The mapping stays valid after the descriptor is closed on return.
  void* mapping = ::mmap(nullptr, fileBytes, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const auto* base = static_cast<const unsigned char*>(mapping);
  // The payload's checksum, through the mapping a piece at a time; each piece is let go once
  // hashed, so checking leaves no more of the file resident than a search will touch.
  constexpr std::size_t kPiece = std::size_t(1) << 21;
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  for (uint64_t at = payloadStart; at < fileBytes;) {
    std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(kPiece, fileBytes - at));
    XXH3_64bits_update(state, base + at, piece);
    // Whole pages only: the first piece starts inside the header's page.
    uint64_t pageStart = at / 4096 * 4096;
    ::madvise(const_cast<unsigned char*>(base) + pageStart, at + piece - pageStart, MADV_DONTNEED);
    at += piece;
  }
  [[maybe_unused]] uint64_t payloadHash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Unmapped by hand here, because the object whose destructor does it does not exist yet.
  if (payloadHash != header.payloadHash) {
    ::munmap(mapping, fileBytes);
    return nullptr;
  }
#endif
  std::shared_ptr<NVXPlacesIndexFile> opened(new NVXPlacesIndexFile());
  opened->base_ = base;
  opened->size_ = fileBytes;
  opened->sections_ = std::move(table);
  return opened;
}

NVXPlacesIndexFile::~NVXPlacesIndexFile() {
  if (base_) ::munmap(const_cast<unsigned char*>(base_), size_);
}

// A linear scan over at most 64 entries; if an id occurs twice, the first section is returned. The
// pointer lives as long as this object.
const NVXPlacesIndexFile::Section* NVXPlacesIndexFile::find(uint32_t id) const {
  for (const auto& section : sections_)
    if (section.id == id) return &section;
  return nullptr;
}
