#pragma once

#include <cmath>
#include <memory>

#include "placepicker/list/NVXPlaceListOverlayViewController.h"
#include "placepicker/outside/Maps.h"
#include "placepicker/resources/NVXMapCenterMarkerView.h"
#include "platform/uikit/UIViewController.h"

// Where the result list lies: over the lower part of the map, or beside it.
enum class NVXPickerListPlacement {
  // The list over the lower third of the map, as on a phone held upright.
  Bottom,
  // A panel down the left edge, next to the map, on screens wide enough for both side by side
  // (a phone on its side, a tablet), where the lower third of the map would leave a strip.
  Side,
};

// Where the result list lies over the picker screen's map. It divides the usable height (the
// map's height without the bars) between the open map and the list, keeps the camera target
// under the pin with the map's padding, places the pin, keeps the map's own controls clear of
// the list, and slides the list on (0.8 seconds) and off (0.4 seconds) the screen. It alone
// knows whether the list is shown: set before a slide starts, not when it ends.
//
// Below the list's placement: the list's view is as large as the screen's; only its y moves,
// between 0 and the screen's height. Beside the map: the list's view is a panel as tall as the
// screen at the left edge; the padding keeps the camera target, and the pin, in the middle of
// the map to its right; the header is only the bars' height, so the rows start below them; and
// the panel slides sideways, its x moving between 0 and minus its width.
//
// Until the map, the pin and the list are given, lengths read as 0 and nothing moves.
class NVXPickerOverlayPresenter {
 public:
  // The single-precision fractions the usable height is divided with: they add up to exactly
  // 1, so the controls' inset is 0 while the list shows.
  static constexpr float kOpenMapFraction = 0.66f;
  static constexpr float kCoveredFraction = 1.0f - kOpenMapFraction;
  static constexpr double kShowDuration = 0.8;
  static constexpr double kHideDuration = 0.4;

  // The list goes beside the map on screens at least this wide that are wider than tall, and
  // on every screen at least kSidePlacementWidth wide.
  static constexpr double kSidePlacementWidthWhenWide = 560;
  static constexpr double kSidePlacementWidth = 700;
  // The panel takes this part of the width, within a readable row width.
  static constexpr double kSidePanelFraction = 0.4;
  static constexpr double kSidePanelMinimumWidth = 280;
  static constexpr double kSidePanelMaximumWidth = 420;

  static NVXPickerListPlacement placementForSize(CGSize size);
  // The side panel's width on a screen of the width: whole points.
  static double sidePanelWidthForWidth(double width);

  // The screen whose bars and view the lengths are measured against; it owns the presenter.
  explicit NVXPickerOverlayPresenter(UIViewController& screen) : screen_(screen) {}

  void attach(std::shared_ptr<NVXMapView> map, std::shared_ptr<NVXMapCenterMarkerView> pin,
              std::shared_ptr<NVXPlaceListOverlayViewController> overlay);

  double usableUIHeight() const;
  // The pin's height below the top bars: half of the open map (beside the list: half of the
  // usable height).
  double pinYPosition() const;
  // The layout pass: the placement for the screen's size; then the padding, the list's header
  // height and frame and the controls' insets when the geometry changed since the last pass
  // that set them; the pin on every pass.
  void layOut();
  void updateObscuredMapPadding();
  void setBottomPadding(double bottomPadding);

  bool isResultOverlayVisible() const { return isResultOverlayVisible_; }
  void show();
  void hide();
  // Shown at once, without a slide.
  void showAtOnce();
  void moveOnscreen();
  void moveOffscreen();

  NVXPickerListPlacement placement() const { return placement_; }
  // Where the list's rows lie while it shows, in the screen's view: below the open map, or
  // the panel below the bars. Empty before the first layout pass.
  CGRect listArea() const;

  double headerHeight() const { return headerHeight_; }
  double lastPinY() const { return lastPinY_; }

 private:
  double topLength() const;
  double bottomLength() const;
  CGSize screenSize() const;
  void layOutBelow();
  void layOutBeside();
  // Puts the list's view where the placement and the visibility say, at once.
  void placeOverlay();
  void moveOverlayTo(CGPoint origin);

  UIViewController& screen_;
  std::shared_ptr<NVXMapView> map_;
  std::shared_ptr<NVXMapCenterMarkerView> pin_;
  std::shared_ptr<NVXPlaceListOverlayViewController> overlay_;
  bool isResultOverlayVisible_ = false;
  NVXPickerListPlacement placement_ = NVXPickerListPlacement::Bottom;
  double headerHeight_ = 0;
  double lastPinY_ = 0;
  bool hasLaidOut_ = false;
  // Beside the map: what the last pass that set the geometry saw (a NaN: nothing yet).
  struct SideGeometry {
    double panelWidth, screenHeight, top, bottom, usableHeight;
    friend bool operator==(const SideGeometry&, const SideGeometry&) = default;
  };
  SideGeometry side_{NAN, NAN, NAN, NAN, NAN};
};
