/*
 * Checks the message that holds the result list's place while a picker without a viewport waits
 * for a location. The tests find it in the window by its accessibility identifier, so a null
 * result means that it is not in the view tree. They cover its frame and stacking order, its
 * removal by a fix or a pan, the panel beside a wide map, and its texts in other languages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIScreen.h"
#include "tests/placepicker/screen/ScreenTestCase.h"

namespace {

using Kind = NVXPlacesRequestKind;

// A picker without a viewport on a device that has no location fix yet.
class ScreenAwaitingLocation : public ScreenTestCase {
 protected:
  // Called by the tests themselves instead of a SetUp, so that screen bounds or language can be
  // changed before the views are built.
  void present() { show(NVXPlacePickerConfig::initWithViewportSearchType(nullptr, 1)); }
  std::shared_ptr<NVXAwaitingLocationView> message() const {
    return std::dynamic_pointer_cast<NVXAwaitingLocationView>(
        window->viewWithAccessibilityIdentifier("NVXAwaitingLocation"));
  }
  // A view that is not a direct subview gives the number of subviews, one past the last valid
  // index.
  std::size_t positionInScreen(const std::shared_ptr<UIView>& view) const {
    const auto& subviews = screen->view()->subviews();
    return static_cast<std::size_t>(std::find(subviews.begin(), subviews.end(), view) -
                                    subviews.begin());
  }
};

TEST_F(ScreenAwaitingLocation, TheListsPlaceSaysWhatIsAwaited) {
  present();
  auto shown = message();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(state().isResultOverlayVisible()) << "no list yet";
  EXPECT_EQ(shown->titleLabel()->text(), "Finding your location\u2026");
  EXPECT_EQ(shown->hintLabel()->text(), "Or move the map to choose a place");
  EXPECT_TRUE(shown->spinner()->isAnimating());
  // Where the list's rows will be, between the map and the list that takes its place.
  double top = screen->topLayoutGuide()->length();
  double rowsTop = top + screen->usableUIHeight() * NVXPickerOverlayPresenter::kOpenMapFraction;
  CGRect frame = shown->frame();
  EXPECT_NEAR(frame.origin.y, rowsTop, 1e-9);
  EXPECT_EQ(frame.size.width, 390);
  // The frame runs down to the screen's lower edge at 844; the bottom inset, not a shorter frame,
  // keeps the content clear of the bar.
  EXPECT_NEAR(CGRectGetMaxY(frame), 844, 1e-9);
  EXPECT_EQ(shown->bottomInset(), screen->bottomLayoutGuide()->length());
  // Later subviews are drawn on top: the map is lowest, and the message lies directly beneath the
  // list, which can therefore cover it.
  EXPECT_EQ(positionInScreen(shown) + 1, positionInScreen(overlay()->view()));
  EXPECT_EQ(positionInScreen(map()), 0u);
  // Its content stands in the part above the bottom bar.
  CGRect hint = shown->hintLabel()->frame();
  EXPECT_GT(shown->spinner()->frame().origin.y, 0);
  EXPECT_LT(CGRectGetMaxY(hint), frame.size.height - shown->bottomInset());
  EXPECT_EQ(count(Kind::SnapToPlace), 0u);
}

TEST_F(ScreenAwaitingLocation, TheFirstFixTakesTheMessageAway) {
  present();
  // Held weakly, or the test's own pointer would keep the view alive and the expiry check below
  // could not succeed.
  std::weak_ptr<NVXAwaitingLocationView> shown = message();
  ASSERT_FALSE(shown.expired());
  deliverLocation(47.3769, 8.5417);
  EXPECT_EQ(message(), nullptr);
  EXPECT_TRUE(shown.expired()) << "let go, not only hidden";
  EXPECT_TRUE(state().isResultOverlayVisible());
  EXPECT_EQ(count(Kind::SnapToPlace), 1u);
}

TEST_F(ScreenAwaitingLocation, MovingTheMapFirstTakesItAwayToo) {
  present();
  // No location is delivered in this test, so the pan alone must end the wait.
  panMap(0, 80);
  EXPECT_EQ(message(), nullptr);
  EXPECT_TRUE(state().isResultOverlayVisible()) << "the rest searched under the pin";
}

TEST_F(ScreenAwaitingLocation, WithAViewportNothingIsAwaited) {
  showWithViewport();
  EXPECT_EQ(message(), nullptr);
}

TEST_F(ScreenAwaitingLocation, BesideTheMapItFillsThePanel) {
  UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, 844, 390));
  present();
  auto shown = message();
  ASSERT_NE(shown, nullptr);
  double top = screen->topLayoutGuide()->length();
  // On a screen 844 wide and 390 high the panel starts at the left edge, below the top bar, and
  // takes all the remaining height.
  EXPECT_EQ(shown->frame(),
            CGRectMake(0, top, NVXPickerOverlayPresenter::sidePanelWidthForWidth(844), 390 - top));
}

TEST_F(ScreenAwaitingLocation, TheMessageIsInTheUsersLanguage) {
  // The destructor also runs when an ASSERT leaves the test early, so a language override cannot
  // leak into later tests.
  struct LanguageReset {
    ~LanguageReset() { NSBundle::setPreferredLanguagesOverride(std::nullopt); }
  } reset;
  struct Case {
    const char* language;
    const char* title;
  };
  for (const Case& c : {Case{"de", "Ihr Standort wird ermittelt\u2026"},
                        Case{"fr", "Recherche de votre position\u2026"},
                        Case{"es", "Buscando tu ubicaci\u00f3n\u2026"},
                        Case{"ja", "\u73fe\u5728\u5730\u3092\u53d6\u5f97\u3057\u3066\u3044\u307e"
                                   "\u3059\u2026"}}) {
    // Set before the screen is presented, since its texts are looked up while it is built.
    NSBundle::setPreferredLanguagesOverride({{c.language}});
    present();
    auto shown = message();
    ASSERT_NE(shown, nullptr) << c.language;
    EXPECT_EQ(shown->titleLabel()->text(), c.title) << c.language;
    // A missing translation would show the English text or the bare key, so the hint is compared
    // with both.
    EXPECT_NE(shown->hintLabel()->text(), "Or move the map to choose a place") << c.language;
    EXPECT_NE(shown->hintLabel()->text(), "PlacePickerAwaitingLocationHint") << c.language;
    window->setHidden(true);
  }
}

}  // namespace
