#include "sdk/places/NVXPlacesAreaIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/NSException.h"
#include "sdk/maps/NVXCoordinateBounds.h"

namespace {

constexpr std::size_t kBands = 180 * NVXPlacesAreaIndex::kBandsPerDegree;
// The runs reach this far beyond the bounds' longitudes, so that rounding where the bounds
// are taken round the world never leaves out a place they contain, and so that an edge on
// the antimeridian also takes in the places written with the other sign (180 and -180); the
// bounds decide.
constexpr double kSlackDegrees = 1e-9;
constexpr uint32_t kNoRank = std::numeric_limits<uint32_t>::max();

// How far east one goes from `from` to reach `to`, in [0, 360), as the bounds measure it.
double eastwardSpan(double from, double to) {
  double span = std::fmod(to - from, 360.0);
  return span < 0 ? span + 360 : span;
}

struct LongitudeRange {
  double west, east;
};

}  // namespace

std::shared_ptr<NVXPlacesAreaIndex> NVXPlacesAreaIndex::initWithCoordinatesProminenceOrder(
    const std::vector<CLLocationCoordinate2D>& coordinates,
    const std::vector<uint32_t>& prominenceOrder) {
  std::size_t n = coordinates.size();
  if (prominenceOrder.size() != n || n >= kNoRank)
    NSException::raise(NSInvalidArgumentException,
                       "NVXPlacesAreaIndex: the prominence order must list every place once");
  std::shared_ptr<NVXPlacesAreaIndex> index(new NVXPlacesAreaIndex());
  std::vector<uint32_t> ranks(n, kNoRank);
  std::vector<CLLocationCoordinate2D> rankedCoordinates(n);
  for (std::size_t rank = 0; rank < n; ++rank) {
    uint32_t position = prominenceOrder[rank];
    if (position >= n || ranks[position] != kNoRank)
      NSException::raise(NSInvalidArgumentException,
                         "NVXPlacesAreaIndex: the prominence order must list every place once");
    ranks[position] = static_cast<uint32_t>(rank);
    rankedCoordinates[rank] = coordinates[position];
  }

  // Counted into their bands, then each band sorted by longitude.
  std::vector<uint64_t> bandStarts(kBands + 1, 0);
  for (const auto& coordinate : coordinates)
    ++bandStarts[bandOf(coordinate.latitude) + 1];
  for (std::size_t band = 0; band < kBands; ++band)
    bandStarts[band + 1] += bandStarts[band];
  std::vector<Entry> entries(n);
  std::vector<uint64_t> next(bandStarts.begin(), bandStarts.end() - 1);
  for (std::size_t position = 0; position < n; ++position)
    entries[next[bandOf(coordinates[position].latitude)]++] = {coordinates[position],
                                                               ranks[position]};
  for (std::size_t band = 0; band < kBands; ++band) {
    std::sort(entries.begin() + bandStarts[band], entries.begin() + bandStarts[band + 1],
              [](const Entry& a, const Entry& b) {
                return a.coordinate.longitude != b.coordinate.longitude
                           ? a.coordinate.longitude < b.coordinate.longitude
                           : a.rank < b.rank;
              });
  }
  index->ranks_ = NVXSharedArray<uint32_t>(std::move(ranks));
  index->rankedIndices_ = NVXSharedArray<uint32_t>(prominenceOrder);
  index->rankedCoordinates_ = NVXSharedArray<CLLocationCoordinate2D>(std::move(rankedCoordinates));
  index->entries_ = NVXSharedArray<Entry>(std::move(entries));
  index->bandStarts_ = NVXSharedArray<uint64_t>(std::move(bandStarts));
  return index;
}

namespace {

enum AreaSection : uint32_t {
  kRanks = 200,
  kRankedIndices,
  kRankedCoordinates,
  kEntries,
  kBandStarts,
};

}  // namespace

void NVXPlacesAreaIndex::addSectionsTo(NVXPlacesIndexFile::Writer& writer) const {
  writer.add(kRanks, ranks_);
  writer.add(kRankedIndices, rankedIndices_);
  writer.add(kRankedCoordinates, rankedCoordinates_);
  writer.add(kEntries, entries_);
  writer.add(kBandStarts, bandStarts_);
}

std::shared_ptr<NVXPlacesAreaIndex> NVXPlacesAreaIndex::initWithIndexFile(
    const NVXPlacesIndexFile& file) {
  std::shared_ptr<NVXPlacesAreaIndex> index(new NVXPlacesAreaIndex());
  if (!file.section(kRanks, &index->ranks_) ||
      !file.section(kRankedIndices, &index->rankedIndices_) ||
      !file.section(kRankedCoordinates, &index->rankedCoordinates_) ||
      !file.section(kEntries, &index->entries_) || !file.section(kBandStarts, &index->bandStarts_))
    return nullptr;
  std::size_t n = index->ranks_.size();
  if (index->rankedIndices_.size() != n || index->rankedCoordinates_.size() != n ||
      index->entries_.size() != n || index->bandStarts_.size() != kBands + 1 ||
      index->bandStarts_.front() != 0 || index->bandStarts_.back() != n)
    return nullptr;
  // Runs are cut from the band starts: they must rise. Ranks and positions index arrays.
  for (std::size_t band = 0; band < kBands; ++band)
    if (index->bandStarts_[band] > index->bandStarts_[band + 1]) return nullptr;
  for (std::size_t i = 0; i < n; ++i)
    if (index->ranks_[i] >= n || index->rankedIndices_[i] >= n || index->entries_[i].rank >= n)
      return nullptr;
  return index;
}

std::size_t NVXPlacesAreaIndex::bandOf(double latitude) {
  double band = std::floor((latitude + 90) * kBandsPerDegree);
  if (!(band > 0)) return 0;  // also not a number
  return static_cast<std::size_t>(std::min(band, double(kBands - 1)));
}

template <class Visit>
void NVXPlacesAreaIndex::forEachRunInBounds(const NVXCoordinateBounds& bounds,
                                            Visit&& visit) const {
  CLLocationCoordinate2D southWest = bounds.southWest(), northEast = bounds.northEast();
  std::size_t south = bandOf(southWest.latitude), north = bandOf(northEast.latitude);

  double west = southWest.longitude - kSlackDegrees;
  double east = west + eastwardSpan(southWest.longitude, northEast.longitude) + 2 * kSlackDegrees;
  if (northEast.longitude - southWest.longitude == 360 || east - west >= 360) {
    // Whole bands: one run.
    (void)visit(Run{bandStarts_[south], bandStarts_[north + 1]});
    return;
  }
  // Two ranges at most, which do not overlap: the part east of -180 and the part that wraps
  // past the antimeridian.
  LongitudeRange ranges[2];
  std::size_t rangeCount = 0;
  ranges[rangeCount++] = {std::max(west, -180.0), std::min(east, 180.0)};
  if (west < -180) ranges[rangeCount++] = {west + 360, 180};
  if (east > 180) ranges[rangeCount++] = {-180, east - 360};
  auto begin = entries_.begin();
  for (std::size_t band = south; band <= north; ++band) {
    auto first = begin + bandStarts_[band], last = begin + bandStarts_[band + 1];
    if (first == last) continue;
    for (std::size_t r = 0; r < rangeCount; ++r) {
      auto from = std::lower_bound(first, last, ranges[r].west, [](const Entry& e, double value) {
        return e.coordinate.longitude < value;
      });
      auto to = std::upper_bound(from, last, ranges[r].east, [](double value, const Entry& e) {
        return value < e.coordinate.longitude;
      });
      if (from != to &&
          !visit(Run{static_cast<std::size_t>(from - begin), static_cast<std::size_t>(to - begin)}))
        return;
    }
  }
}

void NVXPlacesAreaIndex::placesInBoundsLimitInto(const NVXCoordinateBounds& bounds,
                                                 std::size_t limit,
                                                 std::vector<uint32_t>& out) const {
  out.clear();
  if (!bounds.isValid() || limit == 0 || entries_.empty()) return;
  // Walking in prominence order meets a place of the bounds about every n / candidates
  // places; it wins when that fills the answer sooner than testing every candidate. Counting
  // stops as soon as it does: more candidates only make walking the better choice.
  double n = static_cast<double>(entries_.size());
  std::size_t candidates = 0;
  bool walk = false;
  forEachRunInBounds(bounds, [&](Run run) {
    candidates += run.end - run.begin;
    double found = static_cast<double>(candidates);
    walk = std::min(n, static_cast<double>(limit) * n / found) < found;
    return !walk;
  });
  if (candidates == 0) return;

  if (walk) {
    for (std::size_t rank = 0; rank < rankedCoordinates_.size() && out.size() < limit; ++rank) {
      if (bounds.containsCoordinate(rankedCoordinates_[rank])) out.push_back(rankedIndices_[rank]);
    }
    return;
  }

  // Ranks first, positions last.
  forEachRunInBounds(bounds, [&](Run run) {
    for (std::size_t i = run.begin; i < run.end; ++i) {
      if (bounds.containsCoordinate(entries_[i].coordinate)) out.push_back(entries_[i].rank);
    }
    return true;
  });
  if (out.size() > limit) {
    std::nth_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(limit), out.end());
    out.resize(limit);
  }
  std::sort(out.begin(), out.end());
  for (uint32_t& value : out)
    value = rankedIndices_[value];
}

std::size_t NVXPlacesAreaIndex::memoryBytes() const {
  return ranks_.bytes() + rankedIndices_.bytes() + rankedCoordinates_.bytes() + entries_.bytes() +
         bandStarts_.bytes();
}
