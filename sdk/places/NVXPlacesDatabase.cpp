/*
 * Opens a places database read-only, holds its places in memory and answers snap, current-place,
 * area and text queries. Opening ends in loadError, which takes the store and both indexes from
 * the index file when its key fits, and otherwise reads the tables, builds them and writes that
 * file. Results travel as positions in the store, which the spatial index, the area index and the
 * prominence order share, so the three are replaced together and only once a load has succeeded.
 * reloadIfChangedError runs the same load again when SQLite's data version has moved. Text search
 * alone goes back to the SQLite connection for each query.
 */
#include "sdk/places/NVXPlacesDatabase.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXGeodesy.h"
#include "sdk/places/NVXInMemoryPlacesBackend.h"
#include "sdk/places/NVXLocalizedCountryNames.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesAreaIndex.h"
#include "sdk/places/NVXPlacesDatabaseSchema.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXPlacesGridCells.h"
#include "sdk/places/NVXPlacesIndexFile.h"
#include "sdk/places/NVXPlacesTextSearch.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"

#include <sys/stat.h>
#include <xxhash.h>

namespace {

void setError(std::shared_ptr<const NSError>* error, std::shared_ptr<const NSError> value) {
  if (error) *error = std::move(value);
}

std::vector<std::string> fragmentsFromJSON(std::string_view text) {
  // Parsing without exceptions turns malformed text into a discarded value, which is not an array,
  // so a bad row yields an empty list instead of ending the load.
  nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> fragments;
  if (!list.is_array()) return fragments;
  for (const auto& fragment : list)
    if (fragment.is_string()) fragments.push_back(fragment.get<std::string>());
  return fragments;
}

// Places with a population come first, then airports, then the rest.
int prominenceGroup(int64_t population, std::string_view types) {
  // Types are words separated by spaces and compared whole: "store airport" gives 1,
  // "airport_lounge" gives 2. A population above zero wins even for an airport.
  if (population > 0) return 0;
  while (!types.empty()) {
    std::size_t space = types.find(' ');
    if (types.substr(0, space) == "airport") return 1;
    if (space == std::string_view::npos) break;
    types.remove_prefix(space + 1);
  }
  return 2;
}

// One entry per place added to the store, in the same order, so that a position here is also a
// position in the store.
struct Prominence {
  int group;
  int64_t population;
};

// Positions most prominent first: by group, then by falling population, then in row order.
std::vector<uint32_t> prominenceOrder(const std::vector<Prominence>& places) {
  std::vector<uint32_t> order(places.size());
  std::iota(order.begin(), order.end(), 0u);
  // For (group, population) entries (2, 0), (0, 500), (1, 0), (0, 9000) the order is 3, 1, 2, 0.
  // Stability is what keeps equal entries in row order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const Prominence &x = places[a], &y = places[b];
    return x.group != y.group ? x.group < y.group : x.population > y.population;
  });
  return order;
}

// What identifies the state of the database file for its index file: SQLite's header (its
// change counter moves with every write transaction, and the page count, schema cookie and
// library version are there too), the file's size, modification time and identity, and the
// layout of what the index file holds. Nothing when the file cannot be read so, or when a
// write-ahead log holds changes the header does not count (the indexes are then built).
std::optional<uint64_t> indexFileKeyFor(const std::string& path) {
  // The struct is hashed as raw bytes, so adding, removing or reordering a field changes the keys
  // and makes existing index files be built again.
  struct Identity {
    unsigned char header[100];
    uint64_t size, device, inode;
    int64_t modifiedSeconds, modifiedNanoseconds;
    uint32_t formatVersion, leafSize;
  } identity{};
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  struct stat log;
  // An absent or empty log passes, since it holds no changes; only a log with content rules out a
  // key.
  if (::stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(identity.header), sizeof identity.header))
    return std::nullopt;
  identity.size = static_cast<uint64_t>(status.st_size);
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.inode = static_cast<uint64_t>(status.st_ino);
  identity.modifiedSeconds = status.st_mtim.tv_sec;
  identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
  // These two come from the code rather than the database: a new format or leaf size must turn
  // away files laid out the old way, even when the database is unchanged.
  identity.formatVersion = NVXPlacesIndexFile::kFormatVersion;
  identity.leafSize = NVXPlacesSpatialIndex::kLeafSize;
  return XXH3_64bits(&identity, sizeof identity);
}

}  // namespace

// The suffix follows the whole name: "places.db" gives "places.db.index".
std::string NVXPlacesDatabase::indexFilePath() const {
  return path_ + ".index";
}

std::shared_ptr<NVXPlacesDatabase> NVXPlacesDatabase::openWithPathBusyTimeoutError(
    const std::string& path, int busyTimeoutMilliseconds, std::shared_ptr<const NSError>* error) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) {
    setError(error,
             NVXPlacesErrorWithCodeDescription(NVXPlacesErrorDatabaseUnavailable,
                                               "The places database " + path + " is missing."));
    return nullptr;
  }
  NVXSQLiteStatus status;
  auto connection =
      NVXSQLiteDatabase::openWithPathAccess(path, NVXSQLiteDatabase::Access::ReadOnly, &status);
  // Made before the connection is checked, because errorForStatus is a member and needs path_ for
  // its message.
  std::shared_ptr<NVXPlacesDatabase> database(new NVXPlacesDatabase(path, connection));
  if (!connection) {
    setError(error, database->errorForStatus("cannot be opened", status));
    return nullptr;
  }
  // Set before loading, so that the load's own reads already wait for a lock held by another
  // program.
  connection->setBusyTimeoutMilliseconds(busyTimeoutMilliseconds);
  // An object whose first load failed is never handed out, so the queries can use store_, index_
  // and areaIndex_ without testing them for null.
  if (!database->loadError(error)) return nullptr;
  return database;
}

NVXPlacesDatabase::~NVXPlacesDatabase() = default;

std::shared_ptr<const NSError> NVXPlacesDatabase::errorForStatus(
    const std::string& what, const NVXSQLiteStatus& status) const {
  // Busy is the one case worded as worth retrying. Corrupt or unopenable files count as
  // unavailable, and only that message uses `what`; other failures are reported as failed queries.
  if (status.isBusy())
    return NVXPlacesErrorWithCodeDescription(NVXPlacesErrorQueryFailed,
                                             "The places database " + path_ +
                                                 " is locked by another program; try again (" +
                                                 status.message + ").");
  if (status.isCorrupt() || status.isCannotOpen())
    return NVXPlacesErrorWithCodeDescription(NVXPlacesErrorDatabaseUnavailable,
                                             "The places database " + path_ + " " + what + ": " +
                                                 status.message + " (it needs building again).");
  return NVXPlacesErrorWithCodeDescription(
      NVXPlacesErrorQueryFailed,
      "A query of the places database " + path_ + " failed: " + status.message + ".");
}

bool NVXPlacesDatabase::loadError(std::shared_ptr<const NSError>* error) {
  NVXSQLiteStatus status;
  // Prepared once and kept, because SQLite's data_version values can only be compared when they
  // come from the same connection.
  if (!dataVersion_) {
    dataVersion_ = connection_->prepareStatement("PRAGMA data_version", &status);
    if (!dataVersion_) {
      setError(error, errorForStatus("cannot be read", status));
      return false;
    }
  }
  // One read transaction, so that the places, their attributions and the version belong to
  // the same state of the file.
  status = connection_->executeStatements("BEGIN");
  int64_t version = -1;
  if (status.ok()) {
    // BEGIN is deferred in SQLite and fixes no snapshot by itself; the first read does. The
    // version and the index file key are therefore taken after this check.
    status = NVXPlacesDatabaseSchema::checkDatabase(*connection_);
    // Tables missing or unreadable: the file is not (or no longer) a sound places database.
    if (!status.ok() && !status.isBusy() && !status.isCorrupt())
      status = NVXSQLiteStatus::notADatabase(status.message);
  }
  if (status.ok()) {
    if (dataVersion_->step()) version = dataVersion_->int64At(0);
    status = dataVersion_->status();
    // Resetting lets the statement be stepped again by the next check and keeps it from holding
    // the read open past the COMMIT.
    dataVersion_->reset();
  }

  // The indexes from the file beside, when it was made from this state of the database; the
  // key is taken inside the read transaction, so the file cannot change under it.
  std::shared_ptr<NVXPlaceStore> store;
  std::shared_ptr<NVXPlacesSpatialIndex> index;
  std::shared_ptr<NVXPlacesAreaIndex> areaIndex;
  std::optional<uint64_t> key;
  if (status.ok()) key = indexFileKeyFor(path_);
  if (key) {
    if (auto file = NVXPlacesIndexFile::openPathKey(indexFilePath(), *key)) {
      store = NVXPlaceStore::initWithIndexFile(*file);
      index = NVXPlacesSpatialIndex::initWithIndexFile(*file);
      areaIndex = NVXPlacesAreaIndex::initWithIndexFile(*file);
      // The three parts are used together or not at all. Dropping the store is enough to reject
      // the file, since fromFile looks only at it and the build below replaces both indexes.
      if (!store || !index || !areaIndex || index->count() != store->count() ||
          areaIndex->count() != store->count())
        store.reset();
    }
  }
  bool fromFile = store != nullptr;
  std::vector<Prominence> prominence;
  // Also entered after an earlier failure: the status tests then skip the reading, and the method
  // leaves with the error after the COMMIT.
  if (!fromFile) {
    store = NVXPlaceStore::init();
    // Maps an attribution row's id to the number the store gave its list, so that places refer to
    // a list by number.
    std::map<int64_t, int> attributionLists;
    if (status.ok()) {
      auto attributions =
          connection_->prepareStatement("SELECT id, fragments FROM attributions", &status);
      // step() ends the loop both at the last row and on a failure, so the status is read
      // afterwards to tell them apart.
      while (attributions && attributions->step())
        attributionLists[attributions->int64At(0)] =
            store->addAttributionList(fragmentsFromJSON(attributions->textAt(1)));
      if (attributions) status = attributions->status();
    }
    if (status.ok()) {
      auto places = connection_->prepareStatement(
          "SELECT id, place_id, name, formatted_address, latitude, longitude, types, radius_m, "
          "attribution_id, population FROM places ORDER BY id",
          &status);
      while (places && places->step()) {
        CLLocationCoordinate2D coordinate{places->doubleAt(4), places->doubleAt(5)};
        double radius = places->doubleAt(7);
        // The schema's checks keep these sound; a file written by hand may not be.
        if (!CLLocationCoordinate2DIsValid(coordinate) || !(radius > 0)) continue;
        // Keeps a NULL address distinct from an empty one.
        std::optional<std::string_view> address;
        if (!places->isNullAt(3)) address = places->textAt(3);
        auto list = attributionLists.find(places->int64At(8));
        store->addPlace(places->int64At(0), places->textAt(1), places->textAt(2), address,
                        coordinate, places->textAt(6), radius,
                        list == attributionLists.end() ? -1 : list->second);
        // Reached only for rows that were added, after the skip above; an entry for a skipped row
        // would shift the prominence of the places after it.
        prominence.push_back(
            {prominenceGroup(places->int64At(9), places->textAt(6)), places->int64At(9)});
      }
      if (places) status = places->status();
    }
  }
  // Done for a store from the index file too: the names depend on the language in use, which is
  // not part of that file's key.
  if (status.ok())
    store->setCountryNames(NVXLocalizedCountryNames::loadFromDatabaseLanguageStatus(
        *connection_, NVXLocalizedCountryNames::placesLanguage(), &status));
  // Runs before the status is examined, so that a failed load also ends its transaction; otherwise
  // the BEGIN of the next load would fail.
  connection_->executeStatements("COMMIT");
  if (!status.ok()) {
    setError(error, errorForStatus("is corrupt or not a places database", status));
    return false;
  }
  if (!fromFile) {
    store->finishAdding();
    std::vector<CLLocationCoordinate2D> coordinates = store->coordinates().toVector();
    // Both indexes are built from the same array, so position i means the same place in the store
    // and in each index.
    index = NVXPlacesSpatialIndex::initWithCoordinates(coordinates);
    areaIndex = NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(coordinates,
                                                                       prominenceOrder(prominence));
    // Where the folder cannot be written (a read-only install) the indexes stay in memory only.
    if (key) {
      // The file is stamped with the key taken during the read, not a new one, so it is tied to
      // the state its contents came from.
      NVXPlacesIndexFile::Writer writer;
      store->addSectionsTo(writer);
      index->addSectionsTo(writer);
      areaIndex->addSectionsTo(writer);
      writer.writeToPathKey(indexFilePath(), *key);
    }
  }
  // Nothing after this point can fail the load. Until here the members still held the earlier
  // places, which is why a failed reload leaves them in use.
  index_ = std::move(index);
  areaIndex_ = std::move(areaIndex);
  store_ = std::move(store);
  loadedFromIndexFile_ = fromFile;
  // Recorded only on success: after a failed reload the versions still differ, so the next
  // reloadIfChangedError tries again.
  loadedDataVersion_ = version;
  return true;
}

bool NVXPlacesDatabase::reloadIfChangedError(std::shared_ptr<const NSError>* error) {
  int64_t version = -1;
  // Another connection's commit changes this value, so an unchanged file costs one small query and
  // no reading of tables.
  if (dataVersion_->step()) version = dataVersion_->int64At(0);
  NVXSQLiteStatus status = dataVersion_->status();
  dataVersion_->reset();
  if (!status.ok()) {
    setError(error, errorForStatus("cannot be read", status));
    return false;
  }
  if (version == loadedDataVersion_) return true;
  return loadError(error);
}

double NVXPlacesDatabase::weightFor(double metres, double radiusMetres) {
  // The weight is 1 at the place itself, 0.5 at its radius and 0.1 at three radii. Loading from
  // the tables skips rows whose radius is not above zero, which keeps this division sound.
  double r = metres / radiusMetres;
  return 1 / (1 + r * r);
}

// The band decided by the exact formula is narrow: for a limit of 1500 m it is about 1.5 mm to
// either side, so the costlier distance is rarely computed.
bool NVXPlacesDatabase::isWithin(CLLocationCoordinate2D coordinate,
                                 const NVXPlacesSpatialIndex::Neighbour& place,
                                 double limitMetres) const {
  // The index's metres come from the chord, a hair from NVXGreatCircleDistance's; right at the
  // limit the formula every other part uses decides.
  if (std::abs(place.metres - limitMetres) > 1e-6 * limitMetres + 1e-6)
    return place.metres <= limitMetres;
  return NVXGreatCircleDistance(coordinate, store_->coordinates()[place.index]) <= limitMetres;
}

void NVXPlacesDatabase::snapToLocationInto(CLLocationCoordinate2D coordinate, Snap& snap) const {
  index_->nearestCountInto(coordinate, kMaxResults, snap.nearest);
  store_->prefetchPlacesAt(snap.nearest, [](const auto& place) { return place.index; });
  // Cleared first because a caller may pass the same Snap again, and a point that no place reaches
  // must not keep the earlier answer.
  snap.focused.reset();
  for (const auto& neighbour : snap.nearest) {
    // Each place is tested against its own radius: a shop 50 m away with a 30 m radius is passed
    // over, and an airport 1200 m away with a 1500 m radius is then chosen.
    if (isWithin(coordinate, neighbour, store_->radiusMetresAt(neighbour.index))) {
      snap.focused = neighbour.index;
      break;
    }
  }
}

std::vector<std::shared_ptr<NVXPlaceLikelihood>> NVXPlacesDatabase::likelihoodsFor(
    const std::vector<NVXPlacesSpatialIndex::Neighbour>& places) const {
  store_->prefetchPlacesAt(places, [](const auto& place) { return place.index; });
  // The 1 in the denominator is the chance of being at none of them.
  double total = 1;
  for (const auto& place : places)
    total += weightFor(place.metres, store_->radiusMetresAt(place.index));
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods;
  likelihoods.reserve(places.size());
  for (const auto& place : places)
    likelihoods.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(
        store_->placeAt(place.index),
        weightFor(place.metres, store_->radiusMetresAt(place.index)) / total));
  return likelihoods;
}

std::shared_ptr<NVXSnapToPlaceResponse> NVXPlacesDatabase::snapToLocation(
    CLLocationCoordinate2D coordinate) const {
  Snap snap;
  snapToLocationInto(coordinate, snap);
  auto estimate = likelihoodsFor(snap.nearest);
  std::shared_ptr<NVXPlace> focused;
  for (std::size_t i = 0; i < snap.nearest.size(); ++i) {
    // Takes the object already made for the estimate, so the focused place and its entry in the
    // list are the same one.
    if (snap.focused && snap.nearest[i].index == *snap.focused) focused = estimate[i]->place();
  }
  if (!focused) focused = NVXInMemoryPlacesBackend::placeForCoordinate(coordinate);
  return NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(std::move(estimate),
                                                                   std::move(focused));
}

std::shared_ptr<NVXPlaceLikelihoodList> NVXPlacesDatabase::currentPlaceWithLocation(
    CLLocationCoordinate2D coordinate) const {
  std::vector<NVXPlacesSpatialIndex::Neighbour> nearby;
  index_->nearestCountInto(coordinate, kMaxResults, nearby);
  // This only thins out the nearest kMaxResults and brings in no place beyond them. A 30 m radius
  // reaches 90 m, so what remains weighs about 0.1 or more.
  std::erase_if(nearby, [&](const NVXPlacesSpatialIndex::Neighbour& place) {
    return !isWithin(coordinate, place, kCurrentPlaceReach * store_->radiusMetresAt(place.index));
  });
  // Most likely first; stable, so that equally likely places stay nearest first.
  std::stable_sort(nearby.begin(), nearby.end(), [&](const auto& a, const auto& b) {
    // Weight can overturn distance: a shop 45 m away with a 30 m radius weighs about 0.31, an
    // airport 600 m away with a 1500 m radius about 0.86, so the airport comes first.
    return weightFor(a.metres, store_->radiusMetresAt(a.index)) >
           weightFor(b.metres, store_->radiusMetresAt(b.index));
  });
  return NVXPlaceLikelihoodList::initWithLikelihoods(likelihoodsFor(nearby));
}

bool NVXPlacesDatabase::matchingPlacesForQueryBoundsError(
    const std::string& query, const std::shared_ptr<NVXCoordinateBounds>& bounds,
    std::vector<std::size_t>* indices, std::shared_ptr<const NSError>* error) {
  // Made on the first text query and kept across reloads; the store is passed with each search, so
  // positions refer to the places loaded now.
  if (!textSearch_) textSearch_ = std::make_shared<NVXPlacesTextSearch>(connection_);
  std::optional<NVXGridBox> box;
  if (bounds && bounds->isValid()) box = NVXGridBox::fromBounds(*bounds);
  NVXSQLiteStatus status = textSearch_->searchTextBoxLimitInto(query, box ? &*box : nullptr,
                                                               *store_, kMaxResults, *indices);
  if (!status.ok()) {
    setError(error, errorForStatus("is corrupt", status));
    return false;
  }
  return true;
}

std::shared_ptr<NVXPlaceList> NVXPlacesDatabase::autocompleteQueryBoundsError(
    const std::string& query, const std::shared_ptr<NVXCoordinateBounds>& bounds,
    std::shared_ptr<const NSError>* error) {
  std::vector<std::size_t> indices;
  // Null stands for a failed query; a query that matches nothing gives an empty list.
  if (!matchingPlacesForQueryBoundsError(query, bounds, &indices, error)) return nullptr;
  auto places = std::make_shared<NVXPlaceList>();
  places->reserve(indices.size());
  for (std::size_t index : indices)
    places->push_back(store_->placeAt(index));
  return places;
}

// The area index was given the prominence order at loading, so a small limit keeps the most
// prominent places in the bounds.
void NVXPlacesDatabase::placesInBoundsLimitInto(const NVXCoordinateBounds& bounds,
                                                std::size_t limit,
                                                std::vector<uint32_t>& indices) const {
  areaIndex_->placesInBoundsLimitInto(bounds, limit, indices);
}

std::size_t NVXPlacesDatabase::memoryBytes() const {
  return store_->memoryBytes() + index_->memoryBytes() + areaIndex_->memoryBytes();
}
