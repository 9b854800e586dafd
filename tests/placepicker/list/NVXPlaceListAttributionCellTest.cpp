/*
 * Checks the row that shows data credits, first as a bare row view and then inside the place list.
 * The bare row proves the layout of its text view and how credits become both text and
 * accessibility label. In the list, a place with an HTML credit passes through the overlay into
 * the table, and a simulated touch on the link must open its address. The touch needs real
 * geometry, so that test runs in a window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "placepicker/list/NVXPlaceListAttributionCell.h"
#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "tests/placepicker/list/NVXPlaceListOverlayTestAccess.h"
#include "tests/support/PlatformTestCase.h"
#include "tests/support/TouchGenerator.h"

namespace {

using namespace placelist_test;
using Access = NVXPlaceListOverlayTestAccess;
using PlaceList = NVXPlaceListOverlayViewController::PlaceList;

class PlaceListAttributionCellTest : public PlatformTestCase {};

TEST_F(PlaceListAttributionCellTest, ARowViewOfTheDefaultSizeWithAReadOnlyTextView) {
  auto cell = NVXPlaceListAttributionCell::initWithReuseIdentifier("credits");
  EXPECT_EQ(cell->reuseIdentifier(), "credits");
  EXPECT_EQ(cell->style(), UITableViewCellStyleDefault);
  auto text = Access::textView(*cell);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->superview(), cell->contentView());
  EXPECT_EQ(text->frame(),
            CGRectMake(0, 0, UITableViewCell::kDefaultWidth, UITableViewCell::kDefaultHeight));
  EXPECT_EQ(text->autoresizingMask(), 2u) << "width only";
  EXPECT_FALSE(text->isEditable());
  EXPECT_TRUE(text->isUserInteractionEnabled());
  // The cast turns the cell into its delegate part, so that both sides are pointers of the same
  // type and refer to the same base object.
  EXPECT_EQ(text->delegate().get(), static_cast<UITextViewDelegate*>(cell.get()));

  // A taller row leaves the text view at its first height.
  cell->setFrame(CGRectMake(0, 0, 390, 120));
  // The width grows with the row to 390, but the height stays at the default because the mask
  // leaves it fixed.
  EXPECT_EQ(text->frame().size, CGSizeMake(390, UITableViewCell::kDefaultHeight));

  auto credits = NSAttributedString::initWithString("Data by Vorlen");
  cell->setAttributions(credits);
  EXPECT_EQ(cell->attributions(), credits);
  EXPECT_EQ(text->text(), "Data by Vorlen");
  EXPECT_EQ(cell->accessibilityLabel(), "Data by Vorlen");
  // Null clears the row: the text becomes an empty string, while the accessibility label is absent
  // rather than empty.
  cell->setAttributions(nullptr);
  EXPECT_EQ(cell->attributions(), nullptr);
  EXPECT_EQ(text->text(), "");
  EXPECT_EQ(cell->accessibilityLabel(), std::nullopt);
}

TEST_F(PlaceListAttributionCellTest, InTheListLinksOpenAndSelectionsCollapse) {
  auto overlay = NVXPlaceListOverlayViewController::init();
  overlay->setPlaces(PlaceList{makePlace(
      "a", "A", std::nullopt, {"Map data <a href=\"https://credits.example/maps\">Vorlen</a>"})});
  auto window = showInWindow(overlay);
  overlay->setHeaderHeight(300);
  runTurns();
  auto& table = *Access::table(*overlay);
  // The helper takes the row first and the section second, so this is row 0 of section 2, where
  // the credits are listed.
  auto cell = std::dynamic_pointer_cast<NVXPlaceListAttributionCell>(
      table.cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 2)));
  ASSERT_NE(cell, nullptr) << table.stateDescription();
  auto text = Access::textView(*cell);
  EXPECT_EQ(text->text(), "Map data Vorlen");
  EXPECT_EQ(cell->accessibilityLabel(), "Map data Vorlen");

  // A user's selection does not stay.
  text->simulateUserSelection(NSMakeRange(0, 8));
  // The range 0 to 8 covers "Map data"; afterwards the selection is empty and sits at the start.
  EXPECT_EQ(text->selectedRange(), NSMakeRange(0, 0));

  // A finger on the link opens it.
  std::size_t link = text->text().find("Vorlen");
  auto rects = text->rectsForRange(NSMakeRange(link, 6));
  ASSERT_FALSE(rects.empty());
  CGPoint inText = CGPointMake(CGRectGetMidX(rects[0]), CGRectGetMidY(rects[0]));
  TouchGenerator touches(window);
  // The rectangles are in the text view's coordinates while the touch needs the window's;
  // converting to a null view gives the latter.
  touches.tap(text->convertPointToView(inText, nullptr));
  EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(),
            std::vector<std::string>{"https://credits.example/maps"});
}

}  // namespace
