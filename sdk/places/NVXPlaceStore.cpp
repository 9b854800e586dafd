#include "sdk/places/NVXPlaceStore.h"

#include <algorithm>
#include <limits>

#include "sdk/places/NVXLocalizedCountryNames.h"

namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<uint16_t>::max();

std::vector<std::string> splitTypes(std::string_view types) {
  std::vector<std::string> list;
  while (!types.empty()) {
    std::size_t space = types.find(' ');
    std::string_view type = types.substr(0, space);
    if (!type.empty()) list.emplace_back(type);
    if (space == std::string_view::npos) break;
    types.remove_prefix(space + 1);
  }
  return list;
}

}  // namespace

std::shared_ptr<NVXPlaceStore> NVXPlaceStore::init() {
  return std::shared_ptr<NVXPlaceStore>(new NVXPlaceStore());
}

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
  entry.textOffset = static_cast<uint32_t>(text_.size());
  entry.placeIDLength = static_cast<uint16_t>(placeID.size());
  entry.nameLength = static_cast<uint16_t>(name.size());
  entry.addressLength = static_cast<uint16_t>(address.size());
  entry.hasAddress = formattedAddress.has_value();
  entry.radiusMetres = static_cast<float>(radiusMetres);
  text_.append(placeID).append(name).append(address);

  auto known = typeListIndices_.find(types);
  if (known == typeListIndices_.end()) {
    typeLists_.push_back(std::make_shared<const std::vector<std::string>>(splitTypes(types)));
    known = typeListIndices_.emplace(std::string(types), typeLists_.size() - 1).first;
  }
  entry.typesIndex = known->second;
  entry.attributionsIndex =
      attributionListIndex >= 0 && attributionListIndex < int(attributionLists_.size())
          ? attributionListIndex
          : -1;
  entries_.push_back(entry);
  coordinates_.push_back(coordinate);
}

std::optional<std::size_t> NVXPlaceStore::indexForRowID(int64_t rowID) const {
  // Row IDs are mostly dense from the first one: try the place where it would be then.
  if (!entries_.empty()) {
    int64_t guess = rowID - entries_.front().rowID;
    if (guess >= 0 && guess < int64_t(entries_.size()) && entries_[guess].rowID == rowID)
      return static_cast<std::size_t>(guess);
  }
  auto found = std::lower_bound(entries_.begin(), entries_.end(), rowID,
                                [](const Entry& entry, int64_t id) { return entry.rowID < id; });
  if (found == entries_.end() || found->rowID != rowID) return std::nullopt;
  return static_cast<std::size_t>(found - entries_.begin());
}

std::string_view NVXPlaceStore::placeIDAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  return std::string_view(text_).substr(entry.textOffset, entry.placeIDLength);
}

std::string_view NVXPlaceStore::nameAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  return std::string_view(text_).substr(entry.textOffset + entry.placeIDLength, entry.nameLength);
}

std::shared_ptr<NVXPlace> NVXPlaceStore::placeAt(std::size_t index) const {
  std::call_once(madeOnce_, [this] {
    made_.reset(new std::shared_ptr<NVXPlace>[entries_.size()]);
    madeReady_.reset(new std::atomic<bool>[entries_.size()]());
  });
  if (madeReady_[index].load(std::memory_order_acquire)) return made_[index];
  // Made outside the lock; two threads may make the same place at once, and the first one
  // stored is the one kept.
  auto place = makePlaceAt(index);
  std::lock_guard<std::mutex> lock(making_);
  if (!madeReady_[index].load(std::memory_order_relaxed)) {
    made_[index] = std::move(place);
    madeReady_[index].store(true, std::memory_order_release);
  }
  return made_[index];
}

std::shared_ptr<NVXPlace> NVXPlaceStore::makePlaceAt(std::size_t index) const {
  const Entry& entry = entries_[index];
  std::optional<std::string> address;
  if (entry.hasAddress)
    address = text_.substr(entry.textOffset + entry.placeIDLength + entry.nameLength,
                           entry.addressLength);
  if (countryNames_) address = countryNames_->addressForRowID(entry.rowID, std::move(address));
  NVXPlace::SharedTexts attributions =
      entry.attributionsIndex >= 0 ? attributionLists_[entry.attributionsIndex] : nullptr;
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
      std::string(placeIDAt(index)), std::string(nameAt(index)), std::move(address),
      coordinates_[index], typeLists_[entry.typesIndex], attributions);
}

std::size_t NVXPlaceStore::memoryBytes() const {
  std::size_t bytes = (made_ ? entries_.size() * (sizeof(made_[0]) + sizeof(madeReady_[0])) : 0) +
                      entries_.capacity() * sizeof(Entry) +
                      coordinates_.capacity() * sizeof(CLLocationCoordinate2D) + text_.capacity();
  for (const auto* lists : {&typeLists_, &attributionLists_}) {
    for (const auto& list : *lists)
      for (const auto& text : *list)
        bytes += sizeof(std::string) + text.capacity();
  }
  return bytes;
}

void NVXPlaceStore::shrinkToFit() {
  entries_.shrink_to_fit();
  coordinates_.shrink_to_fit();
  text_.shrink_to_fit();
}
