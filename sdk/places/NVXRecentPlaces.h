#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXPlacesCallbacks.h"

// The places a user picked lately, newest first, kept on disk so that the text search can
// offer them again while its field is empty.
//
// The file is JSON: {"version":1,"places":[{"placeID":...,"name":...,"formattedAddress":...
// (or null),"latitude":...,"longitude":...,"types":[...],"attributions":[...]}, ...]}. It is
// read on first use and written whole (to a temporary file renamed over it) after each change,
// so a crash leaves the old list or the new one. A file that cannot be read or parsed, and
// entries without an identifier or a valid coordinate, are skipped with one log line; the
// next change writes a good file. Thread-safe.
class NVXRecentPlaces final : public NSObject {
 public:
  static constexpr std::size_t kCapacity = 12;
  // Names the file; kInMemory (or empty) keeps the places in memory only (tests, a user who
  // wants none kept).
  static constexpr const char* kPathVariable = "NVX_RECENT_PLACES_PATH";
  static constexpr const char* kInMemory = ":memory:";

  // Where the shared list lives: $NVX_RECENT_PLACES_PATH if set, else
  // $XDG_STATE_HOME/<product>/recent-places.json, else ~/.local/state/<product>/...; nullopt
  // (memory only) when none of these can be found.
  static std::optional<std::string> defaultPath();
  // The list at defaultPath(), the same object while the path stays the same.
  static std::shared_ptr<NVXRecentPlaces> sharedRecentPlaces();
  // A list of its own at the path; nullopt keeps it in memory.
  static std::shared_ptr<NVXRecentPlaces> initWithPath(std::optional<std::string> path);

  const std::optional<std::string>& path() const { return path_; }

  NVXPlaceList places() const;
  // Puts the place first; an older entry with the same identifier goes, and the oldest beyond
  // kCapacity. A null place is ignored.
  void addPlace(const std::shared_ptr<NVXPlace>& place);
  // Forgets every place, on disk too.
  void removeAllPlaces();

 private:
  explicit NVXRecentPlaces(std::optional<std::string> path) : path_(std::move(path)) {}

  // Require the lock.
  void loadIfNeeded() const;
  void save() const;

  const std::optional<std::string> path_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable NVXPlaceList places_;
};
