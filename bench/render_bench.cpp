// Rendering the picker screen: one full frame of a 390 x 844 point window at scale 3 (the goal
// is a 95th percentile under 8 ms, one frame at 120 Hz), one frame while the result list slides
// in and one while the map pans (its tiles drawn by the frames, or ahead on a worker). Each
// repetition is one frame, so the p95 row is the 95th percentile of single frames; the
// renderer and its caches live across repetitions, as they do in the demo's window.
#include <benchmark/benchmark.h>

#include "bench/support/PickerInWindow.h"
#include "bench/support/RawCairoFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <ctime>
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

CLLocationCoordinate2D dotPlace(int i) {
  return {47.362 + (i % 6) * 3e-3, 8.528 + (i / 6) * 6e-3};
}

// Thirty named dots around the centre, as the places database would give.
std::vector<NVXPlaceDot> thirtyDots(const NVXCoordinateBounds&, double) {
  std::vector<NVXPlaceDot> dots;
  for (int i = 0; i < 30; ++i)
    dots.push_back({dotPlace(i), "Landmark " + std::to_string(i), i % 4});
  return dots;
}

// The picker over Zürich with an answer of 20 places on the map and in the list.
struct RenderedPicker : PickerInWindow {
  RenderedPicker() : renderer(UIScreen::mainScreen()->scale()) {
    answerSnap();
    NSRunLoop::mainRunLoop().advanceBy(2);

    renderer.setPlaceDotProvider(thirtyDots);
    CGSize size = window->bounds().size;
    double scale = renderer.scale();
    width = static_cast<int>(std::ceil(size.width * scale));
    height = static_cast<int>(std::ceil(size.height * scale));
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    frame(now());  // the first frame draws the tiles and lays out the texts
    // NVX_RENDER_FRAME_PNG=<file> keeps the renderer's frame, to compare with the floor's.
    if (const char* path = std::getenv("NVX_RENDER_FRAME_PNG"))
      NVXViewRenderer::writePNG(renderer.renderWindow(*window, now()), path);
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

double percentile99(const std::vector<double>& values) {
  std::vector<double> sorted(values);
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  std::size_t index = static_cast<std::size_t>(std::ceil(0.99 * sorted.size())) - 1;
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
      ->ComputeStatistics("p99", percentile99)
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

// The floor: the same content drawn by plain Cairo and Pango calls, everything prepared ahead
// (RawCairoFrame), into a buffer of its own of the same size. How many pixels differ from the
// renderer's frame (a channel off by more than kChannelTolerance) tells that it is the same.
struct RawPicker {
  static constexpr int kChannelTolerance = 8;

  RawPicker()
      : frame(*picker().window, picker().renderer.scale(), thirtyDots,
              picker().renderer.baseMapData(), picker().renderer.mapWays()) {
    RenderedPicker& p = picker();
    pixels.resize(p.pixels.size());
    surface = NVXCairoSurfaceAdopt(cairo_image_surface_create_for_data(
        pixels.data(), CAIRO_FORMAT_ARGB32, p.width, p.height, p.width * 4));
    frame.draw(surface.get());
    p.frame(p.now());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      bool off = false;
      for (std::size_t c = 0; c < 4; ++c)
        off = off || std::abs(int(pixels[i + c]) - int(p.pixels[i + c])) > kChannelTolerance;
      differing += off;
    }
    differingFraction = static_cast<double>(differing) / static_cast<double>(pixels.size() / 4);
    // NVX_RAW_FRAME_PNG=<file> keeps the floor's frame for a person to compare.
    if (const char* path = std::getenv("NVX_RAW_FRAME_PNG"))
      NVXViewRenderer::writePNG(NVXCGImageCreateWithCairoSurface(surface.get()), path);
  }
  RawCairoFrame frame;
  std::vector<uint8_t> pixels;
  NVXCairoSurfaceRef surface;
  double differingFraction = 1;
};

RawPicker& rawPicker() {
  static RawPicker* shared = new RawPicker();
  return *shared;
}

void BM_RawCairoFullFrame(benchmark::State& state) {
  RawPicker& raw = rawPicker();
  for (auto _ : state)
    raw.frame.draw(raw.surface.get());
  state.counters["differing pixels %"] = raw.differingFraction * 100;
  state.counters["items"] = static_cast<double>(raw.frame.itemCount());
}
BENCHMARK(BM_RawCairoFullFrame)->Apply(eachRepetitionOneFrame);

// Both in each repetition, one after the other, so that the ratio (renderer over raw Cairo)
// is read from the same moments of a shared machine; its median is the figure to read. Which
// one goes first changes from one repetition to the next, so that neither always finds the
// caches as the other left them. "ratio" is of wall-clock time; "cpu ratio" of the thread's
// processor time, which leaves out the moments a busy machine gives the processor to others.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_RenderFullFrameOverRawCairo(benchmark::State& state) {
  RenderedPicker& p = picker();
  RawPicker& raw = rawPicker();
  using Clock = std::chrono::steady_clock;
  static uint64_t repetition = 0;
  bool rendererFirst = repetition++ % 2 == 0;
  struct Spent {
    double wall = 0, cpu = 0;
  } renderer, floor;
  auto timed = [](Spent& spent, const auto& draw) {
    auto start = Clock::now();
    double cpuStart = threadSeconds();
    draw();
    spent.cpu += threadSeconds() - cpuStart;
    spent.wall += std::chrono::duration<double>(Clock::now() - start).count();
  };
  auto drawRenderer = [&] { p.frame(p.now()); };
  auto drawRaw = [&] { raw.frame.draw(raw.surface.get()); };
  for (auto _ : state) {
    if (rendererFirst) {
      timed(renderer, drawRenderer);
      timed(floor, drawRaw);
    } else {
      timed(floor, drawRaw);
      timed(renderer, drawRenderer);
    }
  }
  state.counters["renderer ms"] = renderer.wall * 1e3;
  state.counters["raw ms"] = floor.wall * 1e3;
  state.counters["ratio"] = floor.wall > 0 ? renderer.wall / floor.wall : 0;
  state.counters["cpu ratio"] = floor.cpu > 0 ? renderer.cpu / floor.cpu : 0;
  state.counters["differing pixels %"] = raw.differingFraction * 100;
}
BENCHMARK(BM_RenderFullFrameOverRawCairo)->Apply(eachRepetitionOneFrame);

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
