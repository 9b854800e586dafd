// The demo window's keyboard against the picker with a scripted places backend: where Tab,
// the arrows and Return take the focus, and what they ask the window to do with the map.
#include "demo/NVXDemoKeyboard.h"

#include <gtest/gtest.h>

#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoSessionClock.h"
#include "demo/NVXDemoWheelScroller.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UITextField.h"
#include "sdk/places/NVXAutocompleteViewController.h"
#include "tests/support/picker/PickerTestCase.h"

namespace {

class DemoKeyboard : public PickerTestCase {
 protected:
  DemoKeyboard() {
    session = std::make_unique<NVXDemoPickerSession>(NVXPlacePickerConfig::initWithViewport(
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
    clock = std::make_unique<NVXDemoSessionClock>(nullptr, nullptr);
    keyboard = std::make_unique<NVXDemoKeyboard>(*session);
    session->present();
    clock->advanceBy(1);
    auto pin = session->screen()->pinCoordinate();
    // Enough places for the list to scroll.
    std::vector<std::shared_ptr<NVXPlace>> places = {
        makePlace("a", pin.latitude + 0.0002, pin.longitude, {"cafe"}, "A street 1"),
        makePlace("b", pin.latitude - 0.0002, pin.longitude, {"bar"}, "B street 2")};
    for (int i = 0; i < 10; ++i) {
      places.push_back(makePlace("more" + std::to_string(i), pin.latitude - 0.0003 * i,
                                 pin.longitude + 0.0003, {"store"}, "More street"));
    }
    answerSnap(places, makePlace("spot", pin.latitude, pin.longitude, {}, "Spot 3"));
    clock->advanceBy(1);
  }
  ~DemoKeyboard() override {
    session->cancel();
    clock->advanceBy(1);
  }

  std::string press(NVXDemoKey key) {
    last = keyboard->press(key);
    clock->advanceBy(1);
    return keyboard->describeFocus();
  }

  // Tabs until the focus reads as the text; false after a whole round without it.
  bool tabTo(const std::string& text) {
    for (int i = 0; i < 40; ++i) {
      if (press(NVXDemoKey::Tab).find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<NVXDemoPickerSession> session;
  std::unique_ptr<NVXDemoSessionClock> clock;
  std::unique_ptr<NVXDemoKeyboard> keyboard;
  NVXDemoKeyAction last;
};

TEST_F(DemoKeyboard, TabGoesThroughTheBarTheMapAndTheRowsInReadingOrder) {
  EXPECT_EQ(keyboard->describeFocus(), "none");
  EXPECT_EQ(press(NVXDemoKey::Tab), "Button 'Back'");
  EXPECT_TRUE(last.handled);
  EXPECT_EQ(press(NVXDemoKey::Tab), "Button 'Search'");
  EXPECT_EQ(press(NVXDemoKey::Tab), "map");
  EXPECT_EQ(press(NVXDemoKey::Tab), "Button 'Place a'") << "the markers after the map";
  EXPECT_EQ(press(NVXDemoKey::Tab), "Button 'Place b'");
  ASSERT_TRUE(tabTo("Place spot, Spot 3"));
  // Down and Up go from row to row; the top row is the spot under the pin.
  EXPECT_EQ(press(NVXDemoKey::Down), "Element 'Place a, A street 1'");
  EXPECT_EQ(press(NVXDemoKey::Down), "Element 'Place b, B street 2'");
  EXPECT_EQ(press(NVXDemoKey::Up), "Element 'Place a, A street 1'");
  EXPECT_EQ(press(NVXDemoKey::BackTab), "Element 'Place spot, Spot 3'");
  // Shift-Tab from the first stop goes round to the last.
  ASSERT_TRUE(tabTo("Back"));
  EXPECT_EQ(press(NVXDemoKey::BackTab).rfind("Element 'Place more", 0), 0u)
      << "the last row on screen";
  EXPECT_EQ(count(NVXPlacesRequestKind::SnapToPlace), 1u) << "moving the focus searches nothing";
}

TEST_F(DemoKeyboard, ReturnTapsTheFocusedRow) {
  ASSERT_TRUE(tabTo("Place b"));
  ASSERT_TRUE(tabTo("Place b, B street 2"));
  press(NVXDemoKey::Return);
  EXPECT_TRUE(last.handled);
  ASSERT_TRUE(session->outcome().has_value());
  ASSERT_NE(session->outcome()->place, nullptr);
  EXPECT_EQ(session->outcome()->place->placeID(), "b");
}

// With the map or nothing focused the arrows pan it (Up shows the north: the finger drags
// down), and + and - zoom it; elsewhere they do not.
TEST_F(DemoKeyboard, ArrowsPanAndPlusMinusZoomTheMap) {
  struct Case {
    NVXDemoKey key;
    CGPoint pan;
    int zoom;
  };
  const double step = NVXDemoKeyboard::kPanStep;
  const Case cases[] = {{NVXDemoKey::Up, {0, step}, 0},   {NVXDemoKey::Down, {0, -step}, 0},
                        {NVXDemoKey::Left, {step, 0}, 0}, {NVXDemoKey::Right, {-step, 0}, 0},
                        {NVXDemoKey::ZoomIn, {0, 0}, 1},  {NVXDemoKey::ZoomOut, {0, 0}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    for (bool mapFocused : {false, true}) {
      if (mapFocused) {
        ASSERT_TRUE(tabTo("map"));
      }
      last = keyboard->press(c.key);
      EXPECT_TRUE(last.handled);
      EXPECT_EQ(last.pan, c.pan);
      EXPECT_EQ(last.zoomSteps, c.zoom);
    }
  }
  ASSERT_TRUE(tabTo("Search"));
  last = keyboard->press(NVXDemoKey::Left);
  EXPECT_FALSE(last.handled) << "a focused button keeps the map still";
  EXPECT_EQ(last.pan, CGPointZero);
}

// Return on the Search button opens the text search; Down goes from its field to the first
// suggestion, which Return chooses; the picker shows it in its top row.
TEST_F(DemoKeyboard, TheTextSearchByKeyboard) {
  ASSERT_TRUE(tabTo("Search"));
  press(NVXDemoKey::Return);
  auto search = std::dynamic_pointer_cast<NVXAutocompleteViewController>(
      session->navigation()->topViewController());
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(keyboard->describeFocus(), "none") << "the focused button went with its screen";
  EXPECT_FALSE(keyboard->press(NVXDemoKey::Return).handled) << "the field's own return key";
  search->searchField()->simulateTypeText("Kunst");
  clock->advanceBy(1);
  auto query = pending(NVXPlacesRequestKind::Autocomplete);
  auto museum = makePlace("museum", 47.3703, 8.5480, {"museum"}, "Heimplatz 1");
  backend->answerAutocomplete(query.sequenceNumber,
                              std::make_shared<NVXPlaceList>(NVXPlaceList{museum}));
  clock->advanceBy(1);
  EXPECT_EQ(press(NVXDemoKey::Down), "Element 'Place museum, Heimplatz 1'");
  press(NVXDemoKey::Return);
  clock->advanceBy(1);
  EXPECT_TRUE(session->screenIsOnTop());
  EXPECT_EQ(pending(NVXPlacesRequestKind::CurrentPlace).coordinate, museum->coordinate());
}

// The wheel over the list scrolls it by steps within its range and leaves it where it is at
// the release; over the map it is no list's.
TEST_F(DemoKeyboard, TheWheelScrollsTheListUnderThePointer) {
  auto window = session->window();
  auto table = session->listTable();
  ASSERT_NE(table, nullptr);
  CGRect frame = table->convertRectToView(table->bounds(), nullptr);
  CGPoint overList = CGPointMake(CGRectGetMidX(frame), CGRectGetMaxY(frame) - 30);
  CGPoint overMap = CGPointMake(CGRectGetMidX(frame), 200);

  NVXDemoWheelScroller wheel;
  EXPECT_FALSE(wheel.scroll(*window, overMap, -1));
  double start = table->contentOffset().y;
  ASSERT_GT(table->maximumContentOffset().y, start + NVXDemoWheelScroller::kPointsPerStep)
      << "the list has room to scroll";
  ASSERT_TRUE(wheel.scroll(*window, overList, -1));
  EXPECT_TRUE(table->isDragging());
  EXPECT_DOUBLE_EQ(table->contentOffset().y, start + NVXDemoWheelScroller::kPointsPerStep);
  for (int i = 0; i < 50; ++i)
    wheel.scroll(*window, overMap, -1);  // the drag that began over the list goes on
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->maximumContentOffset().y) << "no further";
  wheel.release();
  clock->advanceBy(1);
  EXPECT_FALSE(table->isDragging());
  EXPECT_FALSE(table->isDecelerating());
  ASSERT_TRUE(wheel.scroll(*window, overList, 100));
  wheel.release();
  clock->advanceBy(1);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, table->minimumContentOffset().y);
  EXPECT_FALSE(session->outcome().has_value()) << "scrolling picks nothing";
}

}  // namespace
