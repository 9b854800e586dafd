// Text search on the full places database (tools/setup-data.sh): the ranked top 20 for what a
// user has typed after 1 to 4 characters, as the embedded service answers it (places inside
// the map's bounds, then near them, then elsewhere, each by prominence; names and other
// names), with and without bounds, beside two anchors for the same prefixes: a plain FTS5
// query ranked by bm25 (ORDER BY rank LIMIT 20) and the FTS5 prefix index's first 20 rows in
// row order (no bounds, no ranking, no place objects: what one FTS5 query costs at least).
// BM_TextSearchLongText shows that what a user pastes costs about what a word costs.
//
// Prefixes are the first 1 to 4 characters of the names of randomly drawn places, so common
// starts come up as often as users type them; bounds are a box of about 20 km around a random
// place, as a picker's visible map. Counters: median/p95/p99 microseconds per search.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/PlacesBenchSupport.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesTextQuery.h"
#include "sdk/places/NVXSQLiteDatabase.h"
#include "sdk/places/NVXSQLiteStatement.h"
#include "sdk/places/NVXSearchText.h"

namespace {

struct Search {
  std::string text;
  std::shared_ptr<NVXCoordinateBounds> bounds;
};

struct TextData {
  std::string error;
  std::shared_ptr<NVXPlacesDatabase> database;
  std::shared_ptr<NVXSQLiteDatabase> plain;
  std::shared_ptr<NVXSQLiteStatement> ranked;
  std::shared_ptr<NVXSQLiteStatement> first20;
  // By prefix length, 1 to 4.
  std::vector<Search> searches[5];
};

TextData& textData() {
  static TextData data = [] {
    TextData data;
    std::string path;
    data.database = openFullPlacesDatabase(&path, &data.error);
    if (!data.database) return data;
    NVXSQLiteStatus status;
    data.plain =
        NVXSQLiteDatabase::openWithPathAccess(path, NVXSQLiteDatabase::Access::ReadOnly, &status);
    if (!data.plain) {
      data.error = "SQLite did not open " + path;
      return data;
    }
    data.ranked = data.plain->prepareStatement(
        "SELECT rowid FROM place_names WHERE place_names MATCH ?1 ORDER BY rank LIMIT 20", &status);
    data.first20 = data.plain->prepareStatement(
        "SELECT rowid FROM place_names WHERE place_names MATCH ?1 LIMIT 20", &status);
    const NVXPlaceStore& store = data.database->store();
    std::mt19937_64 random(11);
    for (std::size_t length = 1; length <= 4; ++length) {
      while (data.searches[length].size() < 2000) {
        std::string name = std::string(store.nameAt(random() % store.count()));
        std::string typed(NVXSearchTextFirstCodePoints(name, length));
        if (NVXSearchText::fromText(typed).wordStarts.empty()) continue;
        CLLocationCoordinate2D centre = store.coordinates()[random() % store.count()];
        auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate(
            {std::max(-90.0, centre.latitude - 0.09), centre.longitude - 0.12},
            {std::min(90.0, centre.latitude + 0.09), centre.longitude + 0.12});
        data.searches[length].push_back({typed, bounds});
      }
    }
    return data;
  }();
  return data;
}

void reportLength(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + " characters");
}

// Ours, with each search's bounds or with none.
void timeEmbeddedSearches(benchmark::State& state, bool withBounds) {
  TextData& data = textData();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  const auto& searches = data.searches[state.range(0)];
  QueryLatencies latencies;
  std::shared_ptr<const NSError> error;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& search = searches[i++ % searches.size()];
    auto bounds = withBounds ? search.bounds : nullptr;
    latencies.time([&] {
      benchmark::DoNotOptimize(
          data.database->autocompleteQueryBoundsError(search.text, bounds, &error));
    });
  }
  latencies.report(state);
  reportLength(state);
}

void BM_TextSearchEmbedded(benchmark::State& state) {
  timeEmbeddedSearches(state, true);
}
BENCHMARK(BM_TextSearchEmbedded)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_TextSearchEmbeddedNoBounds(benchmark::State& state) {
  timeEmbeddedSearches(state, false);
}
BENCHMARK(BM_TextSearchEmbeddedNoBounds)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// Plain FTS5: every match ranked by bm25, the best 20 kept.
void BM_TextSearchFTS5OrderByRank(benchmark::State& state) {
  TextData& data = textData();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  const auto& searches = data.searches[state.range(0)];
  QueryLatencies latencies(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& search = searches[i++ % searches.size()];
    latencies.time([&] {
      data.ranked->bindText(1, NVXFTS5PrefixQueryForText(search.text));
      int64_t sum = 0;
      while (data.ranked->step())
        sum += data.ranked->int64At(0);
      data.ranked->reset();
      benchmark::DoNotOptimize(sum);
    });
  }
  latencies.report(state);
  reportLength(state);
}
BENCHMARK(BM_TextSearchFTS5OrderByRank)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// Plain FTS5: the prefix index's first 20 rows, by name only.
void BM_TextSearchFTS5PrefixFirst20(benchmark::State& state) {
  TextData& data = textData();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  const auto& searches = data.searches[state.range(0)];
  QueryLatencies latencies;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& search = searches[i++ % searches.size()];
    latencies.time([&] {
      data.first20->bindText(1, "search_name : " + NVXFTS5PrefixQueryForText(search.text));
      int64_t sum = 0;
      while (data.first20->step())
        sum += data.first20->int64At(0);
      data.first20->reset();
      benchmark::DoNotOptimize(sum);
    });
  }
  latencies.report(state);
  reportLength(state);
}
BENCHMARK(BM_TextSearchFTS5PrefixFirst20)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// What a user may paste, with the bounds of central Zürich: 0 a word, 1 fifty thousand words,
// 2 a megabyte without a space, 3 a hundred thousand spaces before a word.
void BM_TextSearchLongText(benchmark::State& state) {
  TextData& data = textData();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  std::string text;
  switch (state.range(0)) {
    case 0:
      text = "Zürich";
      break;
    case 1:
      for (int i = 0; i < 50000; ++i) text += i % 2 ? "zürich " : "bahnhof ";
      break;
    case 2:
      text.assign(1 << 20, 'z');
      break;
    default:
      text = std::string(100000, ' ') + "Zürich";
  }
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47.362, 8.525}, {47.392, 8.560});
  QueryLatencies latencies;
  std::shared_ptr<const NSError> error;
  for (auto _ : state) {
    latencies.time([&] {
      benchmark::DoNotOptimize(data.database->autocompleteQueryBoundsError(text, bounds, &error));
    });
  }
  latencies.report(state);
  state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_TextSearchLongText)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
