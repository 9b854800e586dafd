/*
 * Plays whole picks by touch, first with the modal picker in its own window, then with the
 * embeddable controller on an application's navigation stack. The tests open a picker, answer its
 * requests through the scripted backend at chosen moments and compare the recorded callbacks with
 * the expected order. Time has to be advanced between a touch or an answer and the check of its
 * effect, as animations and queued work finish only then. Tests about lifetime drop their own
 * strong references first and look at weak ones afterwards.
 */
#include <gtest/gtest.h>

#include "placepicker/VorlenPlacePicker.h"
#include "platform/uikit/UITextField.h"
#include "tests/flows/FlowTestCase.h"

namespace {

using Timeline = std::vector<std::string>;
using Kind = NVXPlacesRequestKind;

class PickAPlace : public FlowTestCase {
 protected:
  // The picker is held here by a local variable only. Once this returns, the fixture has just a
  // weak pointer, so the picker lives on only if its presentation keeps it, as in an application
  // that doesn't store it.
  void ask() {
    auto config = NVXPlacePickerConfig::initWithViewport(
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555}));
    auto picker = NVXPlacePicker::initWithConfig(config);
    picker->pickPlaceWithResultCallbackDidDisappearCallback(
        [this](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
          timeline.push_back(std::string("result:") + (place ? place->placeID() : "nothing") +
                             (error ? ",error" : ""));
          // Recorded inside the callback because the window is gone by the time the test could
          // look after the dismissal.
          windowAtResult = keyWindow() != nullptr;
        },
        [this] { timeline.push_back("disappeared"); });
    weakPicker = picker;
    advance(1.0);
    window = keyWindow();
    ASSERT_NE(window, nullptr);
    touches = std::make_unique<TouchGenerator>(window);
  }
  // The order matters: it is the order of the rows in the list, and "second" is index 1 in the
  // record checked after a pick.
  std::vector<std::shared_ptr<NVXPlace>> nearby() {
    return {makePlace("first", 47.3721, 8.5402), makePlace("second", 47.3725, 8.5410),
            makePlace("third", 47.3730, 8.5420)};
  }

  Timeline timeline;
  bool windowAtResult = false;
  std::weak_ptr<NVXPlacePicker> weakPicker;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<TouchGenerator> touches;
};

TEST_F(PickAPlace, PanWaitForTheAnswerAndTapTheSecondRow) {
  ask();
  panMap(*touches);
  advance(1.0);
  // "spot" becomes the focused place and takes section 0. Section 1 then holds the nearby places
  // from row 0, which makes "second" row 1.
  answerSnap(nearby(), makePlace("spot", 47.372, 8.540, {}, ""));
  advance(1.0);
  auto list = resultList(window);
  ASSERT_NE(list, nullptr);
  tapRow(*touches, *list, 1, 1);  // the second place row
  EXPECT_EQ(timeline, Timeline{"result:second"});
  EXPECT_TRUE(windowAtResult) << "the result comes while the picker still shows";
  advance(1.0);
  EXPECT_EQ(timeline, (Timeline{"result:second", "disappeared"}));
  EXPECT_EQ(keyWindow(), nullptr);
  // The window and the touches made for it are let go before the weak pointer is read; otherwise
  // the test itself could be what keeps the picker alive.
  window.reset();
  touches.reset();
  runTurns();
  EXPECT_TRUE(weakPicker.expired()) << "nothing is left behind";
  auto records = NVXTollexClient::sharedInstance()->records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().placeID, "second");
  EXPECT_EQ(records.back().placeIndex, 1);
}

TEST_F(PickAPlace, AfterADragAndACancelNothingIsAskedAndNothingStaysAlive) {
  ask();
  // Only a weak pointer to the screen is kept, and the locked picker is released at the end of the
  // statement, so neither outlives the cancel because of the test.
  std::weak_ptr<NVXPlacePickerContentViewController> weakScreen =
      weakPicker.lock()->placePickerController();
  touches->drag(CGPointMake(195, 300), CGPointMake(150, 420), 0.2, 5);  // let go moving
  auto back = window->viewWithAccessibilityIdentifier("Back");
  ASSERT_NE(back, nullptr);
  touches->tapView(*back);
  // Counted right after the tap on Back. The five seconds that follow give a search delayed by the
  // drag time to show up as an extra request.
  std::size_t asked = backend->requests().size();
  advance(5.0);
  EXPECT_EQ(timeline, (Timeline{"result:nothing", "disappeared"}));
  EXPECT_EQ(backend->requests().size(), asked) << "nothing is asked once the user has left";
  window.reset();
  touches.reset();
  runTurns();
  EXPECT_TRUE(weakPicker.expired()) << "the unanswered requests keep nothing alive";
  EXPECT_TRUE(weakScreen.expired());
}

TEST_F(PickAPlace, ThroughTheTextSearch) {
  ask();
  // No focused place comes with this answer; the list has only the nearby places until the text
  // search supplies one.
  answerSnap(nearby(), nullptr);
  auto search = window->viewWithAccessibilityIdentifier(
      NVXAutocompleteViewController::kSearchFieldAccessibilityIdentifier);
  EXPECT_EQ(search, nullptr);
  auto button = viewWithAccessibilityLabel(window, "Search");  // in the navigation bar
  ASSERT_NE(button, nullptr);
  touches->tapView(*button);
  advance(1.0);
  auto field = std::dynamic_pointer_cast<UITextField>(window->viewWithAccessibilityIdentifier(
      NVXAutocompleteViewController::kSearchFieldAccessibilityIdentifier));
  ASSERT_NE(field, nullptr);
  touches->tapView(*field);
  field->simulateTypeText("Kunst");
  runTurns();
  // The sequence number ties the answer below to this very request.
  auto query = pending(Kind::Autocomplete);
  EXPECT_EQ(query.query, "Kunst");
  auto museum = makePlace("museum", 47.3703, 8.5480, {"museum"});
  backend->answerAutocomplete(query.sequenceNumber,
                              std::make_shared<NVXPlaceList>(NVXPlaceList{museum}));
  runTurns();
  auto suggestions = std::dynamic_pointer_cast<UITableView>(window->viewWithAccessibilityIdentifier(
      NVXAutocompleteViewController::kResultsTableAccessibilityIdentifier));
  ASSERT_NE(suggestions, nullptr);
  tapRow(*touches, *suggestions, 0, 0);
  advance(1.0);
  EXPECT_TRUE(timeline.empty()) << "a text-search choice is confirmed in the list";
  // Choosing the suggestion starts a new request around the museum. It is answered with the nearby
  // places, yet the museum must stay the focused row.
  auto refresh = pending(Kind::CurrentPlace);
  EXPECT_EQ(refresh.coordinate, museum->coordinate());
  backend->answerCurrentPlace(refresh.sequenceNumber, likelihoods(nearby()));
  advance(1.0);
  tapRow(*touches, *resultList(window), 0, 0);  // the focused row: the chosen museum
  EXPECT_EQ(timeline, Timeline{"result:museum"});
  advance(1.0);
  EXPECT_EQ(timeline, (Timeline{"result:museum", "disappeared"}));
  EXPECT_EQ(keyWindow(), nullptr);
  auto records = NVXTollexClient::sharedInstance()->records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().placeFrom, 3);
}

class PickWithTheEmbeddableController : public FlowTestCase {};

// Plays the application: it writes down what the picker reports and, after a pick, pops the picker
// itself, since the embeddable controller leaves that to its owner.
class AppDelegate : public NSObject, public NVXPlacePickerViewControllerDelegate {
 public:
  static std::shared_ptr<AppDelegate> make() {
    // The constructor is private, so std::make_shared couldn't call it; new inside the class can.
    return std::shared_ptr<AppDelegate>(new AppDelegate());
  }
  void placePickerDidPickPlace(NVXPlacePickerViewController&,
                               const std::shared_ptr<NVXPlace>& place) override {
    events.push_back("pick:" + place->placeID());
    // Does nothing where no navigation controller was set or it is already gone.
    if (auto nav = navigation.lock()) nav->popViewControllerAnimated(true);
  }
  void placePickerDidCancel(NVXPlacePickerViewController&) override { events.push_back("cancel"); }
  bool placePickerDidFailWithError(NVXPlacePickerViewController&,
                                   const std::shared_ptr<const NSError>& error) override {
    events.push_back("fail:" + std::to_string(error->code()));
    return true;
  }
  std::vector<std::string> events;
  // Weak, so the delegate doesn't prolong the life of the stack that holds the picker.
  std::weak_ptr<UINavigationController> navigation;

 private:
  AppDelegate() = default;
};

TEST_F(PickWithTheEmbeddableController, PushedOntoTheApplicationsOwnStack) {
  auto home = UIViewController::init();
  home->setTitle("Home");
  auto nav = UINavigationController::initWithRootViewController(home);
  auto window = showInWindow(nav);
  TouchGenerator touches(window);
  auto app = AppDelegate::make();
  app->navigation = nav;
  auto picker = NVXPlacePickerViewController::initWithConfig(NVXPlacePickerConfig::initWithViewport(
      NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
  picker->setDelegate(app);
  nav->pushViewControllerAnimated(picker, true);
  advance(1.0);
  panMap(touches);
  advance(1.0);
  answerSnap({makePlace("first", 47.3721, 8.5402), makePlace("second", 47.3725, 8.5410)}, nullptr);
  advance(1.0);
  tapRow(touches, *resultList(window), 1, 1);
  EXPECT_EQ(app->events, std::vector<std::string>{"pick:second"});
  advance(1.0);
  // The pop started in the delegate's pick callback is animated, hence the second of waiting
  // before the top controller is compared.
  EXPECT_EQ(nav->topViewController(), home) << "the application took the picker down";
}

TEST_F(PickWithTheEmbeddableController, OnceTheApplicationHasLetItGoItReportsNothing) {
  // Keeps the session request pending, so the test can fail it after the picker has been released.
  backend->setAnswersSessionsAutomatically(false);
  auto home = UIViewController::init();
  auto nav = UINavigationController::initWithRootViewController(home);
  auto window = showInWindow(nav);
  TouchGenerator touches(window);
  auto app = AppDelegate::make();
  std::weak_ptr<NVXPlacePickerViewController> weakPicker;
  std::weak_ptr<NVXPlacePickerContentViewController> weakScreen;
  {
    // The inner scope drops the test's strong reference; from its end on, the test reaches the
    // picker through the navigation stack and weak pointers only.
    auto picker =
        NVXPlacePickerViewController::initWithConfig(NVXPlacePickerConfig::initWithViewport(
            NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555})));
    picker->setDelegate(app);
    weakPicker = picker;
    weakScreen = picker->contentController();
    nav->pushViewControllerAnimated(picker, true);
  }
  advance(1.0);
  auto session = pending(Kind::SessionAccounting);
  auto search = viewWithAccessibilityLabel(window, "Search");
  ASSERT_NE(search, nullptr);
  touches.tapView(*search);
  advance(1.0);
  // Makes sure the text search is really open, as the point is to take the picker down from under
  // it.
  ASSERT_NE(window->viewWithAccessibilityIdentifier(
                NVXAutocompleteViewController::kSearchFieldAccessibilityIdentifier),
            nullptr);
  // The application takes the picker down, hides its window and lets go.
  nav->popToRootViewControllerAnimated(true);
  advance(1.0);
  window->setHidden(true);
  runTurns();
  // The failure comes after the release. Had the picker reported it, the delegate would have added
  // an entry starting with "fail:".
  backend->failRequest(session.sequenceNumber, placesError(7));
  advance(1.0);
  EXPECT_TRUE(app->events.empty()) << "a released controller reports nothing";
  EXPECT_TRUE(weakPicker.expired());
  EXPECT_TRUE(weakScreen.expired());
}

}  // namespace
