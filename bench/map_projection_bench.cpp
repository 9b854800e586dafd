// The map's per-frame arithmetic: projecting coordinates to points and back at zoom 17 with
// padding (done for every marker in every frame), and one pan frame from a touch move through
// the window to the camera report.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXMapView.h"

namespace {

const CLLocationCoordinate2D kTarget{37.7749, -122.4194};

std::shared_ptr<NVXMapView> makeMap() {
  auto map = NVXMapView::initWithFrame(CGRectMake(0, 0, 390, 844));
  map->setPadding(UIEdgeInsetsMake(100, 0, 280, 0));
  map->moveCamera(NVXCameraUpdate::setTargetZoom(kTarget, 17));
  return map;
}

void BM_PointForCoordinate(benchmark::State& state) {
  auto map = makeMap();
  NVXProjection projection = map->projection();
  double offset = 0;
  for (auto _ : state) {
    offset = offset > 0.01 ? 0 : offset + 1e-6;
    CGPoint p =
        projection.pointForCoordinate({kTarget.latitude + offset, kTarget.longitude - offset});
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PointForCoordinate);

void BM_CoordinateForPoint(benchmark::State& state) {
  auto map = makeMap();
  NVXProjection projection = map->projection();
  double x = 0;
  for (auto _ : state) {
    x = x > 390 ? 0 : x + 0.5;
    CLLocationCoordinate2D c = projection.coordinateForPoint(CGPointMake(x, 844 - x));
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CoordinateForPoint);

// A delegate that takes the reports, as an application's would.
class CountingDelegate : public NVXMapViewDelegate {
 public:
  void mapViewDidChangeCameraPosition(NVXMapView&,
                                      const std::shared_ptr<NVXCameraPosition>& p) override {
    benchmark::DoNotOptimize(p.get());
    ++changes;
  }
  long changes = 0;
};

void BM_PanFrame(benchmark::State& state) {
  NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
  auto map = makeMap();
  auto delegate = std::make_shared<CountingDelegate>();
  map->setDelegate(delegate);
  auto controller = UIViewController::init();
  controller->setView(map);
  auto window = UIWindow::initWithFrame(CGRectMake(0, 0, 390, 844));
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  NSRunLoop::mainRunLoop().runUntilIdle();
  window->sendTouchBegan(1, CGPointMake(200, 400));
  window->sendTouchMoved(1, CGPointMake(200, 430));  // past the slop: the pan has begun
  double y = 430;
  for (auto _ : state) {
    y = y > 700 ? 100 : y + 3;
    window->sendTouchMoved(1, CGPointMake(200, y));
  }
  window->sendTouchCancelled(1);
  window->setHidden(true);
  NSRunLoop::mainRunLoop().discardPendingWork();
  state.counters["reports"] = benchmark::Counter(static_cast<double>(delegate->changes),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PanFrame);

}  // namespace
