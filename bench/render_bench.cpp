// Rendering the picker screen: one full frame of a 390 x 844 point window at scale 3 (the goal
// is a 95th percentile under 8 ms, one frame at 120 Hz), one frame while the result list slides
// in and one while the map pans (its tiles drawn by the frames, or ahead on a worker). Each
// repetition is one frame, so the p95 row is the 95th percentile of single frames; the
// renderer and its caches live across repetitions, as they do in the demo's window.
#include <benchmark/benchmark.h>

#include "bench/support/PickerInWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXViewRenderer.h"
#include "sdk/maps/NVXMercator.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"

namespace {

constexpr int kFramesPerRun = 200;

// The picker over Zürich with an answer of 20 places on the map and in the list.
struct RenderedPicker : PickerInWindow {
  RenderedPicker() : renderer(UIScreen::mainScreen()->scale()) {
    answerSnap();
    NSRunLoop::mainRunLoop().advanceBy(2);

    // Thirty named dots around the centre, as the places database would give.
    renderer.setPlaceDotProvider([](const NVXCoordinateBounds&, double) {
      std::vector<NVXPlaceDot> dots;
      for (int i = 0; i < 30; ++i) {
        dots.push_back({{47.362 + (i % 6) * 3e-3, 8.528 + (i / 6) * 6e-3},
                        "Landmark " + std::to_string(i),
                        i % 4});
      }
      return dots;
    });
    CGSize size = window->bounds().size;
    double scale = renderer.scale();
    width = static_cast<int>(std::ceil(size.width * scale));
    height = static_cast<int>(std::ceil(size.height * scale));
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    frame(now());  // the first frame draws the tiles and lays out the texts
  }

  double now() const { return NSRunLoop::mainRunLoop().currentTime(); }
  void frame(double time) {
    renderer.renderWindowIntoBGRA(*window, time, pixels.data(), width, height, width * 4);
  }

  NVXViewRenderer renderer;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

RenderedPicker& picker() {
  static RenderedPicker* shared = new RenderedPicker();  // lives for the whole program
  return *shared;
}

double percentile95(const std::vector<double>& values) {
  std::vector<double> sorted(values);
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  std::size_t index = static_cast<std::size_t>(std::ceil(0.95 * sorted.size())) - 1;
  return sorted[std::min(index, sorted.size() - 1)];
}

double maximum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One frame a repetition, kFramesPerRun of them, reported as their median, 95th percentile
// and maximum.
void eachRepetitionOneFrame(benchmark::internal::Benchmark* registered) {
  registered->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(kFramesPerRun)
      ->ComputeStatistics("p95", percentile95)
      ->ComputeStatistics("max", maximum)
      ->ReportAggregatesOnly(true);
}

void BM_RenderFullFrame(benchmark::State& state) {
  RenderedPicker& p = picker();
  for (auto _ : state)
    p.frame(p.now());
  state.counters["pixels"] = static_cast<double>(p.width) * p.height;
}
BENCHMARK(BM_RenderFullFrame)->Apply(eachRepetitionOneFrame);

// The same frame as a straight-alpha RGBA image, as screenshots take it.
void BM_RenderFullFrameAsImage(benchmark::State& state) {
  RenderedPicker& p = picker();
  for (auto _ : state)
    benchmark::DoNotOptimize(p.renderer.renderWindow(*p.window, p.now()));
}
BENCHMARK(BM_RenderFullFrameAsImage)->Apply(eachRepetitionOneFrame)->Repetitions(50);

// The list slides in over 0.8 s: frames at 60 Hz through the animation, again and again.
void BM_RenderFrameWhileListSlides(benchmark::State& state) {
  RenderedPicker& p = picker();
  static double start = -1;
  static int frameIndex = 0;
  if (start < 0) {
    p.screen->hideResultOverlay();
    NSRunLoop::mainRunLoop().advanceBy(1);
    p.screen->showResultOverlay();
    start = p.now();
  }
  for (auto _ : state) {
    double time = start + (frameIndex++ % 48) / 60.0;
    p.frame(time);
  }
}
BENCHMARK(BM_RenderFrameWhileListSlides)->Apply(eachRepetitionOneFrame);

// A steady pan to the east of 6 points a frame: new tiles come in every 40 frames or so. With
// the argument 1 the tiles around the visible ones are drawn ahead on the renderer's worker
// (as by default); with 0 each frame draws the tiles it first shows. The counters are tiles
// drawn per frame by the frame itself and by the worker.
void BM_RenderFrameWhileMapPans(benchmark::State& state) {
  RenderedPicker& p = picker();
  static bool settled = false;
  if (!settled) {
    NSRunLoop::mainRunLoop().advanceBy(2);  // the list has slid in
    settled = true;
  }
  p.renderer.setPrefetchesMapTiles(state.range(0) != 0);
  auto map = p.screen->map();
  auto before = p.renderer.tileCacheStatistics();
  for (auto _ : state) {
    state.PauseTiming();
    auto camera = map->camera();
    CGPoint unit = NVXMercator::unitPointForCoordinate(camera->target());
    unit.x += 6 / NVXMercator::worldSize(camera->zoom());
    map->moveCamera(NVXCameraUpdate::setTarget(NVXMercator::coordinateForUnitPoint(unit)));
    state.ResumeTiming();
    p.frame(p.now());
  }
  auto after = p.renderer.tileCacheStatistics();
  state.counters["frame tiles"] = static_cast<double>(after.tilesDrawn - before.tilesDrawn);
  state.counters["ahead tiles"] =
      static_cast<double>(after.tilesPrefetched - before.tilesPrefetched);
}
BENCHMARK(BM_RenderFrameWhileMapPans)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->Apply(eachRepetitionOneFrame);

}  // namespace
