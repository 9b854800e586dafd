/*
 * Packs places into flat arrays and makes shared NVXPlace objects from them on request. addPlace
 * gathers fixed-size entries, coordinates and one run of text; finishAdding turns these into the
 * arrays the readers use, so added places cannot be found before it has run. The same arrays can
 * be written as sections of an index file and taken back from one. A lookup goes from row ID to
 * position, and from there through the entry's offset, lengths and list numbers to the texts and
 * lists.
 */
#include "sdk/places/NVXPlaceStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sdk/places/NVXLocalizedCountryNames.h"

namespace {

// The most that the 16-bit lengths in an Entry can hold, 65535 bytes.
constexpr std::size_t kMaxLength = std::numeric_limits<uint16_t>::max();

std::vector<std::string> splitTypes(std::string_view types) {
  std::vector<std::string> list;
  while (!types.empty()) {
    std::size_t space = types.find(' ');
    std::string_view type = types.substr(0, space);
    if (!type.empty()) list.emplace_back(type);
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end. Doubled spaces are harmless, as the empty piece between them is skipped.
    if (space == std::string_view::npos) break;
    types.remove_prefix(space + 1);
  }
  return list;
}

}  // namespace

std::shared_ptr<NVXPlaceStore> NVXPlaceStore::init() {
  return std::shared_ptr<NVXPlaceStore>(new NVXPlaceStore());
}

// The list is held once behind a shared pointer, so the places that name its index share it
// instead of copying it.
int NVXPlaceStore::addAttributionList(std::vector<std::string> fragments) {
  attributionLists_.push_back(
      std::make_shared<const std::vector<std::string>>(std::move(fragments)));
  return static_cast<int>(attributionLists_.size() - 1);
}

void NVXPlaceStore::addPlace(int64_t rowID, std::string_view placeID, std::string_view name,
                             std::optional<std::string_view> formattedAddress,
                             CLLocationCoordinate2D coordinate, std::string_view types,
                             double radiusMetres, int attributionListIndex) {
  // The writers keep texts to 4 KB; longer ones from another writer are cut rather than
  // overflowing the lengths.
  placeID = placeID.substr(0, kMaxLength);
  name = name.substr(0, kMaxLength);
  std::string_view address = formattedAddress ? formattedAddress->substr(0, kMaxLength) : "";

  Entry entry{};
  entry.rowID = rowID;
  // Taken before the append below, so it is where this place's ID will start. ID, name and address
  // follow each other without separators: with offset 100, an ID of 5 bytes and a name of 4, the
  // name starts at 105 and the address at 109.
  entry.textOffset = static_cast<uint32_t>(addedText_.size());
  entry.placeIDLength = static_cast<uint16_t>(placeID.size());
  entry.nameLength = static_cast<uint16_t>(name.size());
  entry.addressLength = static_cast<uint16_t>(address.size());
  // An absent address and an empty one both have length 0; this flag keeps them apart.
  entry.hasAddress = formattedAddress.has_value();
  entry.radiusMetres = static_cast<float>(radiusMetres);
  addedText_.append(placeID).append(name).append(address);

  // The key is the unsplit string, so the same types in another order make a second list. The
  // map's transparent comparison finds a string_view without building a string first.
  auto known = typeListIndices_.find(types);
  if (known == typeListIndices_.end()) {
    typeLists_.push_back(std::make_shared<const std::vector<std::string>>(splitTypes(types)));
    known = typeListIndices_.emplace(std::string(types), typeLists_.size() - 1).first;
  }
  entry.typesIndex = known->second;
  // An index that names no list yet becomes -1, so a list must be added before the places that use
  // it.
  entry.attributionsIndex =
      attributionListIndex >= 0 && attributionListIndex < int(attributionLists_.size())
          ? attributionListIndex
          : -1;
  addedEntries_.push_back(entry);
  addedCoordinates_.push_back(coordinate);
}

// A second call would replace the places with the by then emptied adding arrays. typeLists_ and
// attributionLists_ stay as they are, because makePlaceAt hands out their lists; only the map for
// finding duplicates is no longer needed.
void NVXPlaceStore::finishAdding() {
  entries_ = NVXSharedArray<Entry>(std::move(addedEntries_));
  coordinates_ = NVXSharedArray<CLLocationCoordinate2D>(std::move(addedCoordinates_));
  text_ = NVXSharedArray<char>(std::vector<char>(addedText_.begin(), addedText_.end()));
  lists_ = NVXSharedArray<char>(encodedLists());
  addedEntries_ = {};
  addedCoordinates_ = {};
  addedText_ = {};
  typeListIndices_.clear();
}

namespace {

// These numbers identify the sections within an index file, so writing and reading must agree on
// them: renumbering one would make the store look for its data under the wrong number in files
// already written.
enum StoreSection : uint32_t {
  kEntries = 1,
  kCoordinates,
  kText,
  kLists,
};

// Writes 32 bits in the machine's own byte order, which takeNumber reads back the same way.
void appendNumber(std::vector<char>& out, std::size_t value) {
  auto number = static_cast<uint32_t>(value);
  out.insert(out.end(), reinterpret_cast<const char*>(&number),
             reinterpret_cast<const char*>(&number) + sizeof number);
}

// Copies with memcpy because a number that follows a text may start at any address, aligned or
// not. When too few bytes are left, neither the input nor the value changes.
bool takeNumber(std::string_view& in, uint32_t* value) {
  if (in.size() < sizeof *value) return false;
  std::memcpy(value, in.data(), sizeof *value);
  in.remove_prefix(sizeof *value);
  return true;
}

}  // namespace

// One type list holding "locality" and no attribution lists gives the numbers 1, 0, 1 and 8 and
// then the 8 letters, 24 bytes in all. decodeLists must be changed along with this layout.
std::vector<char> NVXPlaceStore::encodedLists() const {
  std::vector<char> out;
  appendNumber(out, typeLists_.size());
  appendNumber(out, attributionLists_.size());
  for (const auto* lists : {&typeLists_, &attributionLists_}) {
    for (const auto& list : *lists) {
      appendNumber(out, list->size());
      for (const auto& text : *list) {
        appendNumber(out, text.size());
        out.insert(out.end(), text.begin(), text.end());
      }
    }
  }
  return out;
}

// Lists are appended to the store while reading, so a failure leaves it partly filled;
// initWithIndexFile then drops the whole store.
bool NVXPlaceStore::decodeLists(std::string_view in) {
  uint32_t counts[2];
  if (!takeNumber(in, &counts[0]) || !takeNumber(in, &counts[1])) return false;
  std::vector<NVXPlace::SharedTexts>* lists[2] = {&typeLists_, &attributionLists_};
  for (int which = 0; which < 2; ++which) {
    for (uint32_t i = 0; i < counts[which]; ++i) {
      uint32_t texts;
      // Each text needs at least the four bytes of its length, so a count above the bytes left
      // cannot be true and is refused before the loop starts.
      if (!takeNumber(in, &texts) || texts > in.size()) return false;
      std::vector<std::string> list;
      for (uint32_t t = 0; t < texts; ++t) {
        uint32_t length;
        if (!takeNumber(in, &length) || length > in.size()) return false;
        list.emplace_back(in.substr(0, length));
        in.remove_prefix(length);
      }
      lists[which]->push_back(std::make_shared<const std::vector<std::string>>(std::move(list)));
    }
  }
  // Bytes left over mean that the block and its counts disagree, which counts as a failure too.
  return in.empty();
}

void NVXPlaceStore::addSectionsTo(NVXPlacesIndexFile::Writer& writer) const {
  writer.add(kEntries, entries_);
  writer.add(kCoordinates, coordinates_);
  writer.add(kText, text_);
  writer.add(kLists, lists_);
}

// One position reads both entries_ and coordinates_, so their sizes must match. The offsets and
// list numbers inside the entries are not examined here; textAt and makePlaceAt check them at each
// use.
std::shared_ptr<NVXPlaceStore> NVXPlaceStore::initWithIndexFile(const NVXPlacesIndexFile& file) {
  std::shared_ptr<NVXPlaceStore> store(new NVXPlaceStore());
  if (!file.section(kEntries, &store->entries_) ||
      !file.section(kCoordinates, &store->coordinates_) || !file.section(kText, &store->text_) ||
      !file.section(kLists, &store->lists_) ||
      store->coordinates_.size() != store->entries_.size() ||
      !store->decodeLists({store->lists_.data(), store->lists_.size()}))
    return nullptr;
  return store;
}

std::optional<std::size_t> NVXPlaceStore::indexForRowID(int64_t rowID) const {
  // Row IDs are mostly dense from the first one: try the place where it would be then.
  if (!entries_.empty()) {
    // If the first row ID is 1, row 7 is tried at position 6. Where IDs were skipped, the entry
    // there carries another ID or the guess falls past the end, and the binary search decides;
    // that search needs the entries in rising row ID order.
    int64_t guess = rowID - entries_.front().rowID;
    if (guess >= 0 && guess < int64_t(entries_.size()) && entries_[guess].rowID == rowID)
      return static_cast<std::size_t>(guess);
  }
  auto found = std::lower_bound(entries_.begin(), entries_.end(), rowID,
                                [](const Entry& entry, int64_t id) { return entry.rowID < id; });
  if (found == entries_.end() || found->rowID != rowID) return std::nullopt;
  return static_cast<std::size_t>(found - entries_.begin());
}

// The length is compared with what remains after the offset, as adding the two could overflow. The
// first test keeps that subtraction from wrapping below zero.
std::string_view NVXPlaceStore::textAt(uint64_t offset, std::size_t length) const {
  // Offsets from an index file were checked by its checksum, not one by one: a text that
  // does not lie in the block reads as empty rather than beyond it.
  if (offset > text_.size() || length > text_.size() - offset) return {};
  return text().substr(offset, length);
}

std::string_view NVXPlaceStore::placeIDAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  return textAt(entry.textOffset, entry.placeIDLength);
}

std::string_view NVXPlaceStore::nameAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  // Widened to 64 bits before adding, since a 32-bit sum could wrap round to a small offset that
  // textAt would accept.
  return textAt(uint64_t(entry.textOffset) + entry.placeIDLength, entry.nameLength);
}

// The slots are allocated on the first call, one for each entry, and the index is not checked. A
// kept place is never made again, so country names set after that do not reach it.
std::shared_ptr<NVXPlace> NVXPlaceStore::placeAt(std::size_t index) const {
  std::call_once(madeOnce_, [this] { made_.reset(new MadePlace[entries_.size()]); });
  MadePlace& made = made_[index];
  // The acquire pairs with the release below: a thread that sees the flag raised also sees the
  // finished pointer.
  if (made.ready.load(std::memory_order_acquire)) return made.place;
  // Made outside the lock; two threads may make the same place at once, and the first one
  // stored is the one kept.
  auto place = makePlaceAt(index);
  std::lock_guard<std::mutex> lock(making_);
  // Looked at again because another thread may have stored its place in the meantime. The later
  // one is then dropped, and both callers get the same object. The mutex already gives the
  // ordering, so a relaxed load is enough.
  if (!made.ready.load(std::memory_order_relaxed)) {
    made.place = std::move(place);
    made.ready.store(true, std::memory_order_release);
  }
  return made.place;
}

// An entry from an index file may name a list that does not exist; the place then gets a null list
// rather than one read from beyond the vector. The country names are given the address even when
// it is absent.
std::shared_ptr<NVXPlace> NVXPlaceStore::makePlaceAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  std::optional<std::string> address;
  if (entry.hasAddress)
    address = std::string(textAt(
        uint64_t(entry.textOffset) + entry.placeIDLength + entry.nameLength, entry.addressLength));
  if (countryNames_) address = countryNames_->addressForRowID(entry.rowID, std::move(address));
  NVXPlace::SharedTexts attributions =
      entry.attributionsIndex >= 0 &&
              std::size_t(entry.attributionsIndex) < attributionLists_.size()
          ? attributionLists_[entry.attributionsIndex]
          : nullptr;
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
      std::string(placeIDAt(index)), std::string(nameAt(index)), std::move(address),
      coordinates_[index],
      entry.typesIndex < typeLists_.size() ? typeLists_[entry.typesIndex] : nullptr, attributions);
}

// The lists count twice because they are held twice, encoded in lists_ and decoded in the two
// vectors.
std::size_t NVXPlaceStore::memoryBytes() const {
  std::size_t bytes = (made_ ? entries_.size() * sizeof(MadePlace) : 0) + entries_.bytes() +
                      coordinates_.bytes() + text_.bytes() + lists_.bytes();
  for (const auto* lists : {&typeLists_, &attributionLists_}) {
    for (const auto& list : *lists)
      for (const auto& text : *list)
        bytes += sizeof(std::string) + text.capacity();
  }
  return bytes;
}
