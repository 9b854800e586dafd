// The picker screen's per-frame and per-answer paths: a layout pass that finds the geometry
// unchanged, and the way from the map at rest to the list and the markers showing an answer.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "bench/support/PickerInWindow.h"

namespace {

void BM_LayoutPassWithUnchangedGeometry(benchmark::State& state) {
  PickerInWindow picker;
  picker.backend->removeAllRequests();
  picker.screen->viewWillLayoutSubviews();
  uint64_t before = gAllocations.load();
  for (auto _ : state)
    picker.screen->viewWillLayoutSubviews();
  state.counters["allocations/pass"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayoutPassWithUnchangedGeometry);

void BM_RestToListAndMarkersWith20Places(benchmark::State& state) {
  PickerInWindow picker;
  picker.backend->removeAllRequests();
  auto map = picker.screen->map();
  auto response = NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(
      picker.entries, picker.entries.front()->place());
  for (auto _ : state) {
    picker.screen->mapViewIdleAtCameraPosition(*map, map->camera());
    auto request = picker.backend->lastPendingRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
    picker.backend->answerSnapToPlace(request->sequenceNumber, response);
    NSRunLoop::mainRunLoop().runUntilIdle();  // delivery, the reload and the layout pass
    picker.backend->removeAllRequests();
  }
  state.counters["markers"] = static_cast<double>(map->markers().size());
}
BENCHMARK(BM_RestToListAndMarkersWith20Places)->Unit(benchmark::kMicrosecond);

}  // namespace
