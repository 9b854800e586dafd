// The picker screen's per-frame and per-answer paths: a layout pass that finds the geometry
// unchanged, and the way from the map at rest to the list and the markers showing an answer.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"

namespace {

struct Picker {
  Picker() {
    NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
    backend = NVXScriptedPlacesBackend::init();
    NVXPlacesClient::sharedClient()->setBackend(backend);
    screen =
        NVXPlacePickerContentViewController::initWithConfig(NVXPlacePickerConfig::initWithViewport(
            NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
    nav = UINavigationController::initWithRootViewController(screen);
    window = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    NSRunLoop::mainRunLoop().advanceBy(2);
    backend->removeAllRequests();
    for (int i = 0; i < 20; ++i) {
      auto place = NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
          "p" + std::to_string(i), "Place " + std::to_string(i), "Street " + std::to_string(i),
          {47.37 + i * 1e-4, 8.54 + i * 1e-4}, {i % 2 ? "cafe" : "restaurant"},
          {"Data <a href=\"https://www.geonames.org\">GeoNames</a>"});
      entries.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(place, 0.05));
    }
  }
  ~Picker() {
    window->setHidden(true);
    window->setRootViewController(nullptr);
    backend->removeAllRequests();
    NSRunLoop::mainRunLoop().discardPendingWork();
    NVXPlacesClient::sharedClient()->setBackend(nullptr);
  }
  std::shared_ptr<NVXScriptedPlacesBackend> backend;
  std::shared_ptr<NVXPlacePickerContentViewController> screen;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> entries;
};

void BM_LayoutPassWithUnchangedGeometry(benchmark::State& state) {
  Picker picker;
  picker.screen->viewWillLayoutSubviews();
  uint64_t before = gAllocations.load();
  for (auto _ : state)
    picker.screen->viewWillLayoutSubviews();
  state.counters["allocations/pass"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayoutPassWithUnchangedGeometry);

void BM_RestToListAndMarkersWith20Places(benchmark::State& state) {
  Picker picker;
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
