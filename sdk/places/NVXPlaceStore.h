#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlacesIndexFile.h"
#include "sdk/places/NVXSharedArray.h"

// The places of a database held in memory compactly: one block of text for every ID, name and
// address, and the distinct type and attribution lists shared. Places are kept in the order
// they are added, which must be rising row ID; or the same arrays viewed in an index file
// (initWithIndexFile).
//
// NVXPlace objects are made on demand and kept, each once made (places are immutable, and a
// picker asks around the same spots again and again): a snap answer then shares its twenty
// places instead of copying their texts. That costs 32 bytes a place and the places
// made, at most the database's. Adding places is for one thread before any is read; reading
// (placeAt included) is safe from several threads at once.
class NVXLocalizedCountryNames;

class NVXPlaceStore final : public NSObject {
 public:
  static std::shared_ptr<NVXPlaceStore> init();

  // `types` space-separated; `attributionListIndex` from addAttributionList, or -1 for none.
  void addPlace(int64_t rowID, std::string_view placeID, std::string_view name,
                std::optional<std::string_view> formattedAddress, CLLocationCoordinate2D coordinate,
                std::string_view types, double radiusMetres, int attributionListIndex);
  // Returns the list's index for addPlace.
  int addAttributionList(std::vector<std::string> fragments);
  // The places' addresses name their country in these names' language; null keeps them as
  // stored.
  void setCountryNames(std::shared_ptr<const NVXLocalizedCountryNames> names) {
    countryNames_ = std::move(names);
  }

  // Ends adding: what was added becomes what is read. Call once, before reading.
  void finishAdding();

  // The places as sections of an index file, and back (without country names): null when the
  // file's sections do not make a store.
  void addSectionsTo(NVXPlacesIndexFile::Writer& writer) const;
  static std::shared_ptr<NVXPlaceStore> initWithIndexFile(const NVXPlacesIndexFile& file);

  std::size_t count() const { return entries_.size(); }
  const NVXSharedArray<CLLocationCoordinate2D>& coordinates() const { return coordinates_; }
  double radiusMetresAt(std::size_t index) const { return entries_[index].radiusMetres; }
  int64_t rowIDAt(std::size_t index) const { return entries_[index].rowID; }
  // The position of the place with the row ID, or nullopt.
  std::optional<std::size_t> indexForRowID(int64_t rowID) const;
  std::string_view placeIDAt(std::size_t index) const;
  std::string_view nameAt(std::size_t index) const;

  std::shared_ptr<NVXPlace> placeAt(std::size_t index) const;
  // Asks the memory for what placeAt and radiusMetresAt will read for these places, all at
  // once, so that an answer of twenty waits for memory about once instead of twenty times.
  template <class Range, class IndexOf>
  void prefetchPlacesAt(const Range& places, IndexOf indexOf) const {
    for (const auto& place : places) {
      std::size_t index = indexOf(place);
      __builtin_prefetch(&entries_[index]);
      if (made_) __builtin_prefetch(&made_[index]);
    }
    if (!made_) return;
    for (const auto& place : places) {
      const MadePlace& made = made_[indexOf(place)];
      if (made.ready.load(std::memory_order_acquire)) __builtin_prefetch(made.place.get());
    }
  }
  // Makes the place afresh, without the cache.
  std::shared_ptr<NVXPlace> makePlaceAt(std::size_t index) const;

  // Bytes held, for memory reports.
  std::size_t memoryBytes() const;

 private:
  struct Entry {
    int64_t rowID;
    uint32_t textOffset;
    uint16_t placeIDLength;
    uint16_t nameLength;
    uint16_t addressLength;
    uint8_t hasAddress;
    // Every byte named, so that an index file holds no stray memory.
    uint8_t unused = 0;
    float radiusMetres;
    uint32_t typesIndex;
    int32_t attributionsIndex;
  };
  static_assert(sizeof(Entry) == 32, "no padding");

  NVXPlaceStore() = default;

  std::string_view text() const { return {text_.data(), text_.size()}; }
  std::string_view textAt(uint64_t offset, std::size_t length) const;
  // The type and attribution lists in one block: counts of each, then each list as a count and
  // its texts, each a length and its bytes (32 bits each); false when it does not parse.
  std::vector<char> encodedLists() const;
  bool decodeLists(std::string_view encoded);

  // While places are added.
  std::vector<Entry> addedEntries_;
  std::vector<CLLocationCoordinate2D> addedCoordinates_;
  std::string addedText_;
  // Once added, or from an index file.
  NVXSharedArray<Entry> entries_;
  NVXSharedArray<CLLocationCoordinate2D> coordinates_;
  NVXSharedArray<char> text_;
  NVXSharedArray<char> lists_;
  std::vector<NVXPlace::SharedTexts> typeLists_;
  std::map<std::string, uint32_t, std::less<>> typeListIndices_;
  std::vector<NVXPlace::SharedTexts> attributionLists_;
  std::shared_ptr<const NVXLocalizedCountryNames> countryNames_;
  // By index, made on first use. A slot is written once, under the mutex, before its flag is
  // raised; after that it is only read, so readers take no lock.
  struct alignas(32) MadePlace {
    std::shared_ptr<NVXPlace> place;
    std::atomic<bool> ready{false};
  };
  mutable std::once_flag madeOnce_;
  mutable std::mutex making_;
  mutable std::unique_ptr<MadePlace[]> made_;
};
