/*
 * Checks how hexadecimal colour values turn into components between 0 and 1, and how the marker
 * view at the map's centre lies around its anchor. The colour test needs no set-up, while the view
 * test measures against the default marker image, whose size and ground anchor decide the view's
 * frame.
 */
#include "placepicker/resources/NVXPlacePickerColors.h"

#include <gtest/gtest.h>

#include "placepicker/outside/Maps.h"
#include "placepicker/resources/NVXMapCenterMarkerView.h"

namespace {

TEST(NVXPlacePickerColors, ComponentsFromHexadecimal) {
  UIColor blue = NVXPlacePickerColors::blueBackgroundColor();
  // The value 0x3085FF splits into 0x30 = 48, 0x85 = 133 and 0xFF = 255, each divided by 255.
  EXPECT_DOUBLE_EQ(blue.red, 48 / 255.0);
  EXPECT_DOUBLE_EQ(blue.green, 133 / 255.0);
  EXPECT_DOUBLE_EQ(blue.blue, 1.0);
  EXPECT_DOUBLE_EQ(blue.alpha, 1.0);
  // The top byte is not part of the colour.
  EXPECT_EQ(NVXPlacePickerColors::colorWithHexAlpha(0xFF3085FF, 1.0f), blue);
  // 0.5 has an exact float form, so widening it to double loses nothing and the strict comparison
  // below holds.
  UIColor half = NVXPlacePickerColors::colorWithHexAlpha(0x3085FF, 0.5f);
  EXPECT_DOUBLE_EQ(half.alpha, 0.5);
  EXPECT_EQ(NVXPlacePickerColors::fieldLabelColor(),
            NVXPlacePickerColors::grayedOutButtonTextColor());
  for (UIColor c : {NVXPlacePickerColors::borderColor(), NVXPlacePickerColors::textColor(),
                    NVXPlacePickerColors::autocompleteTitleColor(),
                    NVXPlacePickerColors::autocompleteSubtitleColor()}) {
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
  }
  EXPECT_DOUBLE_EQ(NVXPlacePickerColors::textColor().red, 0x3E / 255.0);
}

TEST(NVXMapCenterMarkerView, ItsCenterIsThePinsGroundPoint) {
  auto pin = NVXMapCenterMarkerView::init();
  auto image = NVXMarker::markerImageWithColor(std::nullopt);
  ASSERT_NE(image, nullptr);
  CGSize size = image->size();
  EXPECT_EQ(pin->bounds().size, size) << "as large as the image";
  EXPECT_EQ(pin->markerView()->frame(), CGRectMake(0, 0, size.width, size.height));
  EXPECT_EQ(pin->anchorPoint(), kNVXMarkerDefaultGroundAnchor);

  // The centre is where the anchor lands, so the origin is the centre minus anchor times size.
  // With a size of 20 by 40 and an anchor of (0.5, 1), for example, the origin would be (185,
  // 260).
  pin->setCenter(CGPointMake(195, 300));
  CGRect frame = pin->frame();
  EXPECT_DOUBLE_EQ(frame.origin.x + kNVXMarkerDefaultGroundAnchor.x * size.width, 195);
  EXPECT_DOUBLE_EQ(frame.origin.y + kNVXMarkerDefaultGroundAnchor.y * size.height, 300);
  pin->setCenter(CGPointMake(10, 20));
  EXPECT_EQ(pin->frame().size, size) << "moving keeps the size";
}

}  // namespace
