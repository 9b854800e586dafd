/*
 * Keeps a short list of picked places in memory and mirrors it to a JSON file when it has a path.
 * Every public method that touches the list takes the object's lock; the file is read at the first
 * use, and addPlace writes the whole list back through save(). placeFromJSON and placeToJSON are
 * the two directions of one entry and have to agree on its keys. File errors are logged and never
 * reach the caller, who goes on with the list in memory.
 */
#include "sdk/places/NVXRecentPlaces.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSLog.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXSDKName.h"

namespace fs = std::filesystem;

namespace {

// Written by save(); loading goes by the shape of the entries and does not look at it.
constexpr int kFormatVersion = 1;

// Keeps unset apart from set but empty, which defaultPath needs: an empty path variable means
// memory only, while an empty XDG_STATE_HOME falls through to HOME.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// Tolerant on purpose of odd input: a missing key or a value that is no array gives an empty list,
// and ["cafe", 3] gives just "cafe".
std::vector<std::string> stringsAt(const nlohmann::json& json, const char* key) {
  std::vector<std::string> out;
  auto found = json.find(key);
  if (found == json.end() || !found->is_array()) return out;
  for (const auto& item : *found) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

// A place from its entry, or null for an entry that does not describe one.
std::shared_ptr<NVXPlace> placeFromJSON(const nlohmann::json& entry) {
  if (!entry.is_object()) return nullptr;
  auto id = entry.find("placeID");
  auto name = entry.find("name");
  auto latitude = entry.find("latitude");
  auto longitude = entry.find("longitude");
  // The type is tested before get(), which throws on a value of another type.
  if (id == entry.end() || !id->is_string() || id->get<std::string>().empty()) return nullptr;
  if (latitude == entry.end() || !latitude->is_number() || longitude == entry.end() ||
      !longitude->is_number())
    return nullptr;
  CLLocationCoordinate2D coordinate{latitude->get<double>(), longitude->get<double>()};
  // Numbers alone are not enough: a latitude of 91 makes the entry invalid.
  if (!CLLocationCoordinate2DIsValid(coordinate)) return nullptr;
  std::optional<std::string> address;
  if (auto found = entry.find("formattedAddress"); found != entry.end() && found->is_string())
    address = found->get<std::string>();
  // Only the identifier and the coordinate are required; a missing name becomes an empty one.
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id->get<std::string>(),
      name != entry.end() && name->is_string() ? name->get<std::string>() : std::string(),
      std::move(address), coordinate, stringsAt(entry, "types"), stringsAt(entry, "attributions"));
}

nlohmann::ordered_json placeToJSON(const NVXPlace& place) {
  nlohmann::ordered_json entry;
  entry["placeID"] = place.placeID();
  entry["name"] = place.name();
  // An absent address is written as null, which placeFromJSON reads back as absent, not as an
  // empty text.
  entry["formattedAddress"] =
      place.formattedAddress() ? nlohmann::ordered_json(*place.formattedAddress()) : nullptr;
  entry["latitude"] = place.coordinate().latitude;
  entry["longitude"] = place.coordinate().longitude;
  entry["types"] = place.types();
  entry["attributions"] = place.htmlAttributions();
  return entry;
}

}  // namespace

std::optional<std::string> NVXRecentPlaces::defaultPath() {
  if (auto path = environment(kPathVariable)) {
    // Returning here, rather than falling through, is what lets the variable switch the file off
    // even when HOME is set.
    if (path->empty() || *path == kInMemory) return std::nullopt;
    return path;
  }
  fs::path folder;
  if (auto state = environment("XDG_STATE_HOME"); state && !state->empty()) {
    folder = *state;
  } else if (auto home = environment("HOME"); home && !home->empty()) {
    folder = fs::path(*home) / ".local" / "state";
  } else {
    return std::nullopt;
  }
  // With only HOME=/home/user set, this gives
  // /home/user/.local/state/LocaraPlaces/recent-places.json.
  return (folder / NVXLocaraSDKName() / "recent-places.json").string();
}

std::shared_ptr<NVXRecentPlaces> NVXRecentPlaces::sharedRecentPlaces() {
  static std::mutex mutex;
  static std::shared_ptr<NVXRecentPlaces> shared;
  auto path = defaultPath();
  std::lock_guard<std::mutex> lock(mutex);
  // The path is worked out anew at each call, so a changed environment gives a new list; holders
  // of the old one keep it alive and unchanged.
  if (!shared || shared->path_ != path) shared = initWithPath(path);
  return shared;
}

std::shared_ptr<NVXRecentPlaces> NVXRecentPlaces::initWithPath(std::optional<std::string> path) {
  return std::shared_ptr<NVXRecentPlaces>(new NVXRecentPlaces(std::move(path)));
}

NVXPlaceList NVXRecentPlaces::places() const {
  std::lock_guard<std::mutex> lock(mutex_);
  loadIfNeeded();
  // The list is copied under the lock, so the caller can walk it while other threads add places.
  return places_;
}

void NVXRecentPlaces::addPlace(const std::shared_ptr<NVXPlace>& place) {
  if (!place) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Loading comes first, or save() would replace the file's older places with this one alone.
  loadIfNeeded();
  // Removing before inserting moves a place picked again to the front without growing the list.
  // With 12 kept, a new pick makes 13 and the last one falls off.
  std::erase_if(places_, [&](const auto& kept) { return kept->placeID() == place->placeID(); });
  places_.insert(places_.begin(), place);
  if (places_.size() > kCapacity) places_.resize(kCapacity);
  save();
}

void NVXRecentPlaces::removeAllPlaces() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Marks the list as loaded without reading it, so the old places cannot come back even if the
  // file cannot be removed.
  loaded_ = true;
  places_.clear();
  if (!path_) return;
  std::error_code error;
  fs::remove(*path_, error);
  if (error) NSLog("NVXRecentPlaces: cannot remove " + *path_ + ": " + error.message());
}

void NVXRecentPlaces::loadIfNeeded() const {
  if (loaded_) return;
  // Set before any reading, so a bad file is tried, and logged, once per object.
  loaded_ = true;
  if (!path_) return;
  std::error_code error;
  // No file yet is the normal first use and is not logged.
  if (!fs::exists(*path_, error)) return;
  std::ifstream file(*path_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) {
    NSLog("NVXRecentPlaces: cannot read " + *path_ + "; no recent places are shown");
    return;
  }
  // The last argument turns exceptions off; bad JSON gives a discarded value, tested below.
  nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
  auto list = json.is_object() ? json.find("places") : json.end();
  if (json.is_discarded() || list == json.end() || !list->is_array()) {
    NSLog("NVXRecentPlaces: " + *path_ +
          " is not a list of recent places; it is replaced at the "
          "next pick");
    return;
  }
  std::size_t skipped = 0;
  for (const auto& entry : *list) {
    auto place = placeFromJSON(entry);
    // Entries past the capacity are dropped without being counted: 14 good ones and a bad one give
    // 12 places and a log of 1.
    if (!place || places_.size() >= kCapacity) {
      skipped += place ? 0 : 1;
      continue;
    }
    places_.push_back(std::move(place));
  }
  if (skipped > 0)
    NSLog("NVXRecentPlaces: " + std::to_string(skipped) + " entries of " + *path_ +
          " describe no place and are left out");
}

void NVXRecentPlaces::save() const {
  if (!path_) return;
  nlohmann::ordered_json json;
  json["version"] = kFormatVersion;
  json["places"] = nlohmann::ordered_json::array();
  for (const auto& place : places_)
    json["places"].push_back(placeToJSON(*place));
  fs::path target(*path_);
  std::error_code error;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  // The temporary file sits in the target's own folder, because a rename can replace a file in one
  // step only within one file system.
  fs::path temporary = target;
  temporary += ".tmp";
  {
    // The stream lives in its own block so that it is flushed and closed before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // A name that is not valid UTF-8 is written with replacement characters, not refused.
    out << json.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (!out.good()) {
      NSLog("NVXRecentPlaces: cannot write " + temporary.string() +
            "; the recent places are kept until the program ends");
      return;
    }
  }
  fs::rename(temporary, target, error);
  if (error) {
    NSLog("NVXRecentPlaces: cannot replace " + *path_ + ": " + error.message());
    // The message is logged first, since this call overwrites the error.
    fs::remove(temporary, error);
  }
}
