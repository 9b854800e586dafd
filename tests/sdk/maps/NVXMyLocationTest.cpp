// The my-location layer: following the location source, announcing myLocation, the button.
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/NSThread.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "tests/sdk/maps/MapTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Writes down the announcements it hears.
class LocationObserver : public NSObject {
 public:
  static std::shared_ptr<LocationObserver> make() {
    return std::shared_ptr<LocationObserver>(new LocationObserver());
  }
  void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                   const NSKeyValueChange& change,
                                                   void* context) override {
    // The thread is noted during the call itself, as it could not be found out afterwards.
    heard.push_back({keyPath, object, change, context, NSThread::isMainThread()});
  }
  // The object is kept as a bare pointer because the tests just compare it with the map and do not
  // use it to keep the map alive.
  struct Announcement {
    std::string keyPath;
    NSObject* object;
    NSKeyValueChange change;
    void* context;
    bool onMainThread;
  };
  std::vector<Announcement> heard;

 private:
  LocationObserver() = default;
};

std::shared_ptr<CLLocation> location(double latitude, double longitude) {
  return CLLocation::initWithLatitudeLongitude(latitude, longitude);
}

// The source here is the shared one, which a map follows until it is given another. Fixes
// delivered to it reach the map after turns of the run loop, so the tests call runTurns between a
// delivery and their checks.
class MyLocation : public MapTestCase {
 protected:
  std::shared_ptr<NVXLocationSource> source = NVXLocationSource::sharedSource();
  std::shared_ptr<LocationObserver> observer = LocationObserver::make();
};

TEST_F(MyLocation, ObserversHearEachNewFixFromTheRunLoop) {
  map->setMyLocationEnabled(true);
  map->addObserverForKeyPathOptionsContext(observer, "myLocation", 0, nullptr);
  EXPECT_TRUE(observer->heard.empty()) << "options 0: later changes only";
  EXPECT_EQ(map->myLocation(), nullptr) << "no fix yet";

  auto first = location(35.6762, 139.6503);
  // Delivering stores the fix in the source at once, but the map takes it up and tells its
  // observers on a later turn. A caller is thus not called back in the middle of its own delivery.
  source->deliverLocation(first);
  EXPECT_TRUE(observer->heard.empty()) << "not inside the delivery";
  EXPECT_EQ(source->currentLocation(), first);
  runTurns();
  ASSERT_EQ(observer->heard.size(), 1u);
  EXPECT_EQ(observer->heard[0].keyPath, "myLocation");
  EXPECT_EQ(observer->heard[0].object, map.get());
  // With options 0 the announcement says that something changed and leaves out the value; the
  // listener reads myLocation itself.
  EXPECT_EQ(observer->heard[0].change.newValue, nullptr) << "no values were asked for";
  EXPECT_FALSE(observer->heard[0].change.initial);
  EXPECT_EQ(map->myLocation(), first);

  // With the new value asked for; a fix from another thread is heard on the main thread.
  auto valued = LocationObserver::make();
  map->addObserverForKeyPathOptionsContext(valued, "myLocation", NSKeyValueObservingOptionNew,
                                           nullptr);
  auto second = location(35.68, 139.66);
  // Joined before the run loop turns, so the delivery is over by then and the result does not
  // depend on how the threads interleave.
  std::thread([&] { source->deliverLocation(second); }).join();
  runTurns();
  // The first observer has now heard both fixes, while the second one, added after the first fix,
  // has heard one.
  EXPECT_EQ(observer->heard.size(), 2u);
  ASSERT_EQ(valued->heard.size(), 1u);
  EXPECT_EQ(valued->heard[0].change.newValue, second);
  EXPECT_TRUE(valued->heard[0].onMainThread);
  EXPECT_EQ(map->myLocation(), second);

  // Removing one observer leaves the other in place: after the next fix the first stays at 2 and
  // the second goes from 1 to 2.
  EXPECT_TRUE(map->removeObserverForKeyPath(observer.get(), "myLocation"));
  source->deliverLocation(location(35.69, 139.67));
  runTurns();
  EXPECT_EQ(observer->heard.size(), 2u);
  EXPECT_EQ(valued->heard.size(), 2u);
}

TEST_F(MyLocation, AFixTheDeviceHadArrivesAfterEnablingAsTheFirstFix) {
  // Delivered while the map's layer is off, so the source knows this fix and the map does not.
  auto known = location(-1.2921, 36.8219);
  source->deliverLocation(known);
  runTurns();
  map->addObserverForKeyPathOptionsContext(observer, "myLocation", 0, nullptr);
  EXPECT_EQ(map->myLocation(), nullptr) << "a map with the layer off follows nothing";
  // Turning the layer on picks up the source's known fix, but by way of the run loop, just like a
  // fix that is delivered later.
  map->setMyLocationEnabled(true);
  EXPECT_EQ(map->myLocation(), nullptr) << "not inside the call";
  EXPECT_TRUE(observer->heard.empty());
  runTurns();
  EXPECT_EQ(map->myLocation(), known);
  EXPECT_EQ(observer->heard.size(), 1u);
}

TEST_F(MyLocation, AMapGivenASourceOfItsOwnHearsOnlyThatOne) {
  auto own = NVXLocationSource::init();
  // This source has its fix before the map is told of it, so switching to it later must bring that
  // fix without a new delivery.
  own->deliverLocation(location(47.3779, 8.5403));
  map->setMyLocationEnabled(true);
  source->deliverLocation(location(10, 10));
  runTurns();
  ASSERT_NE(map->myLocation(), nullptr);
  EXPECT_EQ(map->myLocation()->coordinate().latitude, 10);

  // Moved while following: the new source's fix arrives as a new one, the old is no longer heard.
  map->setLocationSource(own);
  runTurns();
  EXPECT_EQ(map->myLocation()->coordinate().latitude, 47.3779);
  // A fix on the source just left. The map has to stay at 47.3779 and then follow the next fix of
  // its own source.
  source->deliverLocation(location(11, 11));
  runTurns();
  EXPECT_EQ(map->myLocation()->coordinate().latitude, 47.3779);
  own->deliverLocation(location(47.4, 8.5));
  runTurns();
  EXPECT_EQ(map->myLocation()->coordinate().latitude, 47.4);

  map->setLocationSource(nullptr);
  EXPECT_EQ(map->locationSource(), source) << "null is the shared source again";
}

TEST_F(MyLocation, ADisabledMapStopsFollowingAndKeepsItsLastFix) {
  // A second map whose layer stays off, to show that turning the layer on for one map does not
  // affect another.
  auto other = NVXMapView::initWithFrame(CGRectMake(0, 0, 100, 100));
  map->setMyLocationEnabled(true);
  map->addObserverForKeyPathOptionsContext(observer, "myLocation", 0, nullptr);
  auto first = location(10, 10);
  source->deliverLocation(first);
  runTurns();
  EXPECT_EQ(other->myLocation(), nullptr) << "the layer is off on the other map";

  map->setMyLocationEnabled(false);
  // The source takes this fix while the map is not following; the map keeps (10, 10) and its
  // observer hears nothing. It becomes the current fix that the map picks up when the layer is
  // turned on again.
  source->deliverLocation(location(11, 11));
  runTurns();
  EXPECT_EQ(map->myLocation(), first);
  EXPECT_EQ(observer->heard.size(), 1u);

  // Refused deliveries change nothing.
  LogCapture log;
  map->setMyLocationEnabled(true);
  runTurns();
  // A null location and one whose latitude is not a number are each refused with one log line, and
  // the map stays at (11, 11).
  source->deliverLocation(nullptr);
  source->deliverLocation(location(NAN, 0));
  runTurns();
  EXPECT_EQ(log.count(), 2u);
  EXPECT_EQ(map->myLocation()->coordinate(), CLLocationCoordinate2DMake(11, 11))
      << "re-enabled, the map takes the device's current fix";
}

TEST_F(MyLocation, TheButtonSitsInsidePaddingPlusUiInsets) {
  showMap();
  auto button = map->myLocationButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->superview(), map);
  EXPECT_TRUE(button->isHidden()) << "off until both the setting and the layer are on";
  // The setting alone is not enough: the button appears once the layer is on too.
  map->settings()->setMyLocationButton(true);
  EXPECT_TRUE(button->isHidden());
  map->setMyLocationEnabled(true);
  EXPECT_FALSE(button->isHidden());

  const double size = NVXMapView::kMyLocationButtonSize;
  const double margin = NVXMapView::kMyLocationButtonMargin;
  struct Case {
    UIEdgeInsets padding, uiInsets;
  };
  // Padding and insets add up at each edge. In the third case the bottom edge is 844 - 280 - 40 =
  // 524 and the right edge 390 - 8 - 5 = 377, both less the margin. A negative inset moves the
  // button back out over the padding: 844 - 280 + 200 = 764, less the margin.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{64, 0, 280, 0}, {0, 0, 0, 0}},
      {{64, 0, 280, 8}, {0, 0, 40, 5}},
      {{64, 0, 280, 0}, {0, 0, -200, 0}},  // the controls below the padded area
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NSStringFromUIEdgeInsets(c.padding) + " " + NSStringFromUIEdgeInsets(c.uiInsets));
    map->setPadding(c.padding);
    map->setUiInsets(c.uiInsets);
    runTurns();  // the window's layout pass places it
    CGRect f = button->frame();
    EXPECT_EQ(CGRectGetMaxY(f), 844 - c.padding.bottom - c.uiInsets.bottom - margin);
    EXPECT_EQ(CGRectGetMaxX(f), 390 - c.padding.right - c.uiInsets.right - margin);
    EXPECT_EQ(f.size, CGSizeMake(size, size));
  }
  // A new size places it again.
  map->setFrame(CGRectMake(0, 0, 300, 500));
  // The last case's padding and insets are still in force, so in the 500 point high view the
  // bottom edge is 500 - 280 + 200 = 420, less the margin.
  map->layoutIfNeeded();
  EXPECT_EQ(CGRectGetMaxY(button->frame()), 500 - 280 + 200 - margin);
  EXPECT_EQ(CGRectGetMaxX(button->frame()), 300 - margin);
}

TEST_F(MyLocation, TheButtonAsksTheDelegateThenGlidesToTheFix) {
  showMap();
  map->settings()->setMyLocationButton(true);
  map->setMyLocationEnabled(true);
  settleAt({0, 0}, 14);
  runTurns();
  auto button = map->myLocationButton();

  // The delegate is asked even when there is no fix; the map then has nowhere to go and no camera
  // events follow.
  touches->tapView(*button);
  advance(1);
  EXPECT_EQ(delegate->events, (Events{"myLocationButton"})) << "no fix yet: nothing to go to";

  auto fix = location(-22.9068, -43.1729);
  source->deliverLocation(fix);
  runTurns();
  // With the delegate answering that it has handled the tap, the map leaves the camera where it
  // is, here checked with a tolerance of 0.
  delegate->handleMyLocationButton = true;
  delegate->clear();
  touches->tapView(*button);
  advance(1);
  EXPECT_EQ(delegate->events, (Events{"myLocationButton"})) << "handled by the delegate";
  ExpectCoordinateNear(map->camera()->target(), {0, 0}, 0);

  delegate->handleMyLocationButton = false;
  delegate->clear();
  touches->tapView(*button);
  advance(1);
  EXPECT_EQ(delegate->summary(), (Events{"myLocationButton", "willMove", "didChange+", "idle"}))
      << "the button's touches do not pan or tap the map";
  // The glide changes the target alone; the zoom stays at the 14 set at the start.
  ExpectCoordinateNear(map->camera()->target(), fix->coordinate(), 1e-12);
  EXPECT_EQ(map->camera()->zoom(), 14);
}

}  // namespace
