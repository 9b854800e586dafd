#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesCallbacks.h"
#include "sdk/places/NVXPlacesSpatialIndex.h"
#include "sdk/places/NVXSQLiteStatus.h"

class NVXCoordinateBounds;
class NVXPlacesAreaIndex;
class NVXPlaceStore;
class NVXPlacesTextSearch;
class NVXSQLiteDatabase;
class NVXSQLiteStatement;

// A places database file opened for queries: its places with a spatial index over them
// (NVXPlacesSpatialIndex) and an area index (NVXPlacesAreaIndex), names matched through the
// file's FTS5 index. Answers synchronously. Snaps, current places and places in an area may be
// asked from several threads at once; text searches and reloading one thread at a time
// (NVXEmbeddedPlacesBackend runs them on its worker).
//
// The places and both indexes are kept in a file beside the database (indexFilePath(),
// NVXPlacesIndexFile), memory-mapped when it was made from the same state of the database, so
// opening reads no table and builds nothing: on the full open data (148,000 places) about
// 9 ms and 2 MB resident, against about 300 ms and 35 MB reading and indexing the tables
// (bench/places_snap_bench.cpp, BM_OpenDatabase). The file is made on the first open, and made
// again when it is missing, damaged, of another format or from another state of the database;
// where it cannot be written (a read-only install) everything is built in memory at each open.
//
// Nearest places come from memory rather than an SQLite R*Tree because it measured so much
// faster: about 4 us for the 20 nearest against about 160 us
// (bench/places_nearest_anchors_bench.cpp compares it with boost's R-tree and nanoflann).
//
// - Snap to place: the kMaxResults places nearest the point, nearest first; the focused place
//   is the first of them that reaches the point (within its radius: a city's from its
//   population, an airport's 1.5 km, a shop's 30 m), or else a place for the spot itself
//   (NVXInMemoryPlacesBackend::placeForCoordinate).
// - Current place: of those nearest places, the ones within kCurrentPlaceReach of their
//   radius, weighted 1 / (1 + (distance / radius)^2) and divided by 1 plus the sum of weights,
//   so that likelihoods fall with distance and add up to less than 1; most likely first.
// - Text search: names and other names (other languages, codes) with a word starting with the
//   query's words, ignoring case and accents; places inside the bounds first, then those near
//   them, then the others, each by prominence (NVXPlacesTextSearch).
// - Places in an area (the base map's dots): the places inside a rectangle, most prominent
//   first: places with a population by population (the data's cities), then airports, then
//   every other place (a user's places, settlements of unknown size), each group in row
//   order; answered from memory by NVXPlacesAreaIndex, in microseconds
//   (bench/places_area_bench.cpp).
// - Addresses name their country in the language of the places library's texts, chosen when
//   the places are loaded (NVXLocalizedCountryNames).
//
// Errors carry kNVXPlacesErrorDomain: NVXPlacesErrorDatabaseUnavailable for a missing file, a
// file that is not a places database or is corrupt; NVXPlacesErrorQueryFailed for a database
// locked by another program beyond the busy timeout, or a query that fails.
class NVXPlacesDatabase final : public NSObject {
 public:
  static constexpr std::size_t kMaxResults = 20;
  static constexpr double kCurrentPlaceReach = 3;
  static constexpr int kDefaultBusyTimeoutMilliseconds = 1000;

  static std::shared_ptr<NVXPlacesDatabase> openWithPathBusyTimeoutError(
      const std::string& path, int busyTimeoutMilliseconds, std::shared_ptr<const NSError>* error);
  ~NVXPlacesDatabase() override;

  // Loads the places again when another program has changed the file since they were loaded.
  // On failure the places loaded before stay in use.
  bool reloadIfChangedError(std::shared_ptr<const NSError>* error);

  std::shared_ptr<NVXSnapToPlaceResponse> snapToLocation(CLLocationCoordinate2D coordinate) const;
  std::shared_ptr<NVXPlaceLikelihoodList> currentPlaceWithLocation(
      CLLocationCoordinate2D coordinate) const;
  // Null with *error when the query fails. `bounds` may be null or not valid (no area).
  std::shared_ptr<NVXPlaceList> autocompleteQueryBoundsError(
      const std::string& query, const std::shared_ptr<NVXCoordinateBounds>& bounds,
      std::shared_ptr<const NSError>* error);

  // The searches without making places, for the query tool and the benchmarks. Indices are
  // positions in store().
  struct Snap {
    std::vector<NVXPlacesSpatialIndex::Neighbour> nearest;
    std::optional<std::size_t> focused;
  };
  void snapToLocationInto(CLLocationCoordinate2D coordinate, Snap& snap) const;
  bool matchingPlacesForQueryBoundsError(const std::string& query,
                                         const std::shared_ptr<NVXCoordinateBounds>& bounds,
                                         std::vector<std::size_t>* indices,
                                         std::shared_ptr<const NSError>* error);

  // The places inside the bounds (edges included, across the antimeridian when the bounds
  // cross it), most prominent first, at most `limit`, into `indices` (positions in store()).
  // Nothing for bounds that are not valid.
  void placesInBoundsLimitInto(const NVXCoordinateBounds& bounds, std::size_t limit,
                               std::vector<uint32_t>& indices) const;

  const NVXPlaceStore& store() const { return *store_; }
  const NVXPlacesSpatialIndex& spatialIndex() const { return *index_; }
  const NVXPlacesAreaIndex& areaIndex() const { return *areaIndex_; }
  const std::string& path() const { return path_; }
  // Where the indexes are kept beside the database: the database's path with ".index".
  std::string indexFilePath() const;
  // Whether the places were last loaded from that file (rather than read and indexed anew).
  bool loadedFromIndexFile() const { return loadedFromIndexFile_; }
  // Bytes held by the loaded places and the indexes (SQLite's own cache not counted).
  std::size_t memoryBytes() const;

 private:
  NVXPlacesDatabase(std::string path, std::shared_ptr<NVXSQLiteDatabase> connection)
      : path_(std::move(path)), connection_(std::move(connection)) {}
  bool loadError(std::shared_ptr<const NSError>* error);
  std::shared_ptr<const NSError> errorForStatus(const std::string& what,
                                                const NVXSQLiteStatus& status) const;
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoodsFor(
      const std::vector<NVXPlacesSpatialIndex::Neighbour>& places) const;
  static double weightFor(double metres, double radiusMetres);
  // Whether the place lies within `limitMetres` of the coordinate, as NVXGreatCircleDistance
  // says.
  bool isWithin(CLLocationCoordinate2D coordinate, const NVXPlacesSpatialIndex::Neighbour& place,
                double limitMetres) const;

  std::string path_;
  std::shared_ptr<NVXSQLiteDatabase> connection_;
  std::shared_ptr<NVXSQLiteStatement> dataVersion_;
  int64_t loadedDataVersion_ = -1;
  bool loadedFromIndexFile_ = false;
  std::shared_ptr<NVXPlaceStore> store_;
  std::shared_ptr<NVXPlacesSpatialIndex> index_;
  std::shared_ptr<NVXPlacesAreaIndex> areaIndex_;
  std::shared_ptr<NVXPlacesTextSearch> textSearch_;
};
