/*
 * Drives the picker screen through its text search: leaving for it, coming back by cancel, choice
 * or failure, and being popped along with it. The fixture first brings the screen to rest with one
 * nearby search answered, so the request counts in the tests start from there. The tests touch the
 * Cancel control or call the screen's autocomplete callbacks directly, and let the virtual clock
 * finish the transition before they look at the navigation stack, the list, the map and the log.
 * The last test checks the layout of the full-screen error view.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

using Events = std::vector<std::string>;
using Kind = NVXPlacesRequestKind;

class ScreenTextSearch : public ScreenTestCase {
 protected:
  void SetUp() override {
    showWithViewport();
    settle();
    // Answers the search that went out when the map came to rest, so the SnapToPlace count stands
    // at 1 when a test begins and a further nearby search would make it 2.
    answerSnap({makePlace("A", 47.37, 8.54)}, makePlace("F", 47.371, 8.541));
  }
  // Gives null when the controller on top is not the autocomplete one, so callers assert before
  // they dereference it. The push is run to its end first.
  std::shared_ptr<NVXAutocompleteViewController> beginSearch() {
    screen->beginSearch();
    settle();
    return std::dynamic_pointer_cast<NVXAutocompleteViewController>(nav->topViewController());
  }
};

TEST_F(ScreenTextSearch, ThePushedSearchIsLimitedToTheVisibleMap) {
  // Taken before leaving, so that an equal count after the return shows that no new session was
  // opened.
  std::size_t sessions = count(Kind::SessionAccounting);
  auto search = beginSearch();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(state().autocompleteDisplayed());
  EXPECT_TRUE(NVXTollexClient::sharedInstance()->records().empty())
      << "leaving for the search logs nothing";
  auto cancel = window->viewWithAccessibilityIdentifier("Cancel");
  ASSERT_NE(cancel, nullptr) << "the search screen's Cancel control";
  touches->tapView(*cancel);
  settle();
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_FALSE(state().autocompleteDisplayed());
  EXPECT_EQ(count(Kind::SessionAccounting), sessions) << "the session goes on";
  EXPECT_EQ(count(Kind::SnapToPlace), 1u) << "cancelling asks nothing";
  EXPECT_EQ(map()->markers().size(), 1u);
}

TEST_F(ScreenTextSearch, TakenDownUnderItsSearchTheScreenAsksNothingAndLaterAppearsAfresh) {
  // The screen pushed over a home screen: the application pops both, the search on top.
  auto home = UIViewController::init();
  auto appNav = UINavigationController::initWithRootViewController(home);
  window->setRootViewController(appNav);
  // Drops the fixture's own hold on the first navigation controller before the screen moves to the
  // new one.
  nav.reset();
  appNav->pushViewControllerAnimated(screen, false);
  settle();
  screen->beginSearch();
  settle();
  // These baselines are taken with the search already on top, so a later difference comes from the
  // pop or from what follows it.
  std::size_t sessions = count(Kind::SessionAccounting);
  std::size_t asked = backend->requests().size();
  std::size_t logged = NVXTollexClient::sharedInstance()->records().size();
  appNav->popToRootViewControllerAnimated(true);
  // Called before the clock moves on, while the pop is still under way. The request must not go
  // out now but must not be lost either: it is sent at the next appearance, which takes the
  // SnapToPlace count from 1 to 2.
  screen->updateNearbyPlacesWithCoordinate({47.37, 8.54});  // a search coming due meanwhile
  settle();
  EXPECT_EQ(backend->requests().size(), asked) << "nothing is asked out of sight";
  EXPECT_EQ(NVXTollexClient::sharedInstance()->records().size(), logged);

  appNav->pushViewControllerAnimated(screen, true);
  settle();
  EXPECT_EQ(count(Kind::SessionAccounting), sessions + 1) << "a session of its own";
  EXPECT_EQ(count(Kind::SnapToPlace), 2u) << "the search it owed";
  EXPECT_FALSE(state().autocompleteDisplayed());
}

TEST_F(ScreenTextSearch, AChosenPlaceComesBackFocusedAndIsConfirmedInTheList) {
  auto search = beginSearch();
  ASSERT_NE(search, nullptr);
  // Outside the fixture's viewport (latitude 47.36 is below 47.365, longitude 8.52 below 8.530),
  // so the camera really has to move to show it.
  auto chosen = makePlace("P", 47.3600, 8.5200);
  screen->viewControllerDidAutocompleteWithPlace(*search, chosen);
  settle();
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_TRUE(delegate->events.empty()) << "not delivered yet";
  auto focused = overlay()->focusedPlaceResult();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->place(), chosen);
  EXPECT_EQ(focused->placeFrom(), 3);
  EXPECT_EQ(focused->placeIndex(), search->selectedIndex());
  EXPECT_FLOAT_EQ(map()->camera()->zoom(), 17);
  EXPECT_NEAR(map()->camera()->target().latitude, 47.36, 1e-9);
  EXPECT_TRUE(state().isResultOverlayVisible()) << "the camera moves did not hide the list";
  EXPECT_EQ(count(Kind::SnapToPlace), 1u) << "no nearby search for the camera moves";
  // The choice asks for the places around the chosen coordinate by a CurrentPlace request, not by
  // a snap. Its sequence number is needed to answer it below.
  auto refresh = pending(Kind::CurrentPlace);
  EXPECT_EQ(refresh.coordinate, chosen->coordinate());
  EXPECT_EQ(state().placeIndicationMarker()->zIndex(), 100);

  backend->answerCurrentPlace(
      refresh.sequenceNumber,
      likelihoods({makePlace("N1", 47.361, 8.521), makePlace("N2", 47.362, 8.522)}));
  runTurns();
  EXPECT_EQ(map()->markers().size(), 2u) << "the indication marker left with the refresh";
  EXPECT_FALSE(screen->mapCenterMarkerView()->isHidden());
  EXPECT_EQ(overlay()->focusedPlaceResult(), focused);

  // Only this confirmation delivers the place. The one log record carries the same source value,
  // 3, as the focused result.
  screen->placeSelectorDidPickPlace(focused);
  EXPECT_EQ(delegate->events, Events{"pick:P"});
  auto records = NVXTollexClient::sharedInstance()->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].placeFrom, 3);
}

TEST_F(ScreenTextSearch, AFailedSearchIsLoggedAndChangesNothing) {
  auto search = beginSearch();
  ASSERT_NE(search, nullptr);
  auto places = overlay()->places();
  screen->viewControllerDidFailAutocompleteWithError(*search, placesError(7));
  settle();
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_EQ(developerMessagesContaining("Locara API error: "), 1u);
  EXPECT_EQ(overlay()->places(), places);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(ScreenTextSearch, TheFullScreenErrorViewAndItsConstraints) {
  auto errorView = state().fullScreenErrorView();
  EXPECT_EQ(errorView->frame(), screen->view()->bounds());
  EXPECT_EQ(errorView->backgroundColor(), UIColor::colorWithWhiteAlpha(0.95, 1));
  auto cloud = std::dynamic_pointer_cast<UIImageView>(
      errorView->viewWithAccessibilityIdentifier("sad_cloud"));
  ASSERT_NE(cloud, nullptr);
  ASSERT_NE(cloud->image(), nullptr) << "the places library's cloud";
  auto content = cloud->superview();
  std::shared_ptr<UILabel> label;
  for (const auto& v : content->subviews()) {
    if (auto l = std::dynamic_pointer_cast<UILabel>(v)) label = l;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Can\u2019t load nearby places");
  EXPECT_EQ(label->font(), UIFont::systemFontOfSize(13));
  EXPECT_EQ(label->textColor(), UIColor::colorWithWhiteAlpha(0, 0.54));
  // Spread between the bars, the cloud ending at the middle, the text 28 points below it.
  double top = screen->topLayoutGuide()->length();
  double bottom = screen->bottomLayoutGuide()->length();
  // The content takes the error view's full width and the height left between the two layout
  // guides.
  EXPECT_EQ(content->frame(), CGRectMake(0, top, errorView->bounds().size.width,
                                         errorView->bounds().size.height - top - bottom));
  // The frames of the cloud and the label are in the content view's coordinates, so they are
  // compared with its bounds and not with its frame.
  CGRect c = cloud->frame();
  EXPECT_NEAR(c.origin.y + c.size.height, content->bounds().size.height / 2, 1e-6);
  EXPECT_NEAR(c.origin.x + c.size.width / 2, content->bounds().size.width / 2, 1e-6);
  EXPECT_EQ(c.size, cloud->image()->size());
  EXPECT_NEAR(label->frame().origin.y, c.origin.y + c.size.height + 28, 1e-6);
  EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
}

}  // namespace
