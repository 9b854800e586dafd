// The result list overlay on its two hot paths: scrollViewDidScroll:, which runs on every frame
// of a scroll and must build nothing, and setPlaces:, whose row building must follow the rows
// on screen, not the length of the list. Heap allocations are counted by the global operator
// new below and reported per operation.

#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/outside/Places.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"

namespace {

using PlaceList = NVXPlaceListOverlayViewController::PlaceList;

// Places as a nearby search gives them: all credited to the same source.
PlaceList makePlaces(int64_t count, const std::string& prefix) {
  PlaceList places;
  places.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    places.push_back(NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
        prefix + n, "Place " + n, n + " Main Street", CLLocationCoordinate2D{48.85, 2.35},
        {"cafe", "restaurant"},
        {"Listings by <a href=\"https://data.example/\">Example Data</a>"}));
  }
  return places;
}

// The overlay as the picker screen shows it: a 390-point-wide root view, the header over the
// upper part of the map.
std::shared_ptr<NVXPlaceListOverlayViewController> makeOverlay(double height) {
  auto overlay = NVXPlaceListOverlayViewController::init();
  overlay->view()->setFrame(CGRectMake(0, 0, 390, height));
  overlay->setHeaderHeight(height * 0.6);
  overlay->view()->layoutIfNeeded();
  return overlay;
}

UITableView& tableOf(NVXPlaceListOverlayViewController& overlay) {
  // The table is the root view's only scroll view.
  for (const auto& view : overlay.view()->subviews()) {
    if (auto table = std::dynamic_pointer_cast<UITableView>(view)) return *table;
  }
  std::abort();
}

// One scrollViewDidScroll: per iteration, alternating between two offsets so every call moves
// the backdrop. Two plain scroll views stand in for the table, so only the overlay's own work
// is timed.
void BM_ScrollViewDidScroll(benchmark::State& state) {
  auto overlay = makeOverlay(844);
  overlay->setPlaces(makePlaces(20, "p"));
  overlay->view()->layoutIfNeeded();
  auto above = UIScrollView::initWithFrame(CGRectMake(0, 0, 390, 844));
  auto below = UIScrollView::initWithFrame(CGRectMake(0, 0, 390, 844));
  above->setContentOffset(CGPointMake(0, 120));
  below->setContentOffset(CGPointMake(0, 380));
  UIScrollView* views[2] = {above.get(), below.get()};

  uint64_t before = gAllocations.load();
  uint64_t i = 0;
  for (auto _ : state) {
    overlay->scrollViewDidScroll(*views[i++ & 1]);
  }
  uint64_t allocations = gAllocations.load() - before;
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (allocations != 0) state.SkipWithError("scrollViewDidScroll: allocated");
}
BENCHMARK(BM_ScrollViewDidScroll);

// setPlaces: and the layout pass that shows the result, alternating two lists of the same
// length. Arguments: the number of places and the root view's height (which decides how many
// rows are visible).
void BM_SetPlaces(benchmark::State& state) {
  int64_t count = state.range(0);
  auto overlay = makeOverlay(static_cast<double>(state.range(1)));
  PlaceList lists[2] = {makePlaces(count, "a"), makePlaces(count, "b")};
  auto root = overlay->view();
  UITableView& table = tableOf(*overlay);
  overlay->setPlaces(lists[1]);
  root->layoutIfNeeded();

  uint64_t builds = table.cellBuildCount();
  uint64_t heights = table.heightQueryCount();
  uint64_t before = gAllocations.load();
  uint64_t i = 0;
  for (auto _ : state) {
    overlay->setPlaces(lists[i++ & 1]);
    root->layoutIfNeeded();
  }
  state.counters["rowsBuilt/op"] = benchmark::Counter(
      static_cast<double>(table.cellBuildCount() - builds), benchmark::Counter::kAvgIterations);
  state.counters["heights/op"] = benchmark::Counter(
      static_cast<double>(table.heightQueryCount() - heights), benchmark::Counter::kAvgIterations);
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SetPlaces)
    ->ArgNames({"places", "height"})
    ->Args({10, 844})
    ->Args({100, 844})
    ->Args({1000, 844})
    ->Args({1000, 1688})
    ->Args({1000, 3376});

}  // namespace
