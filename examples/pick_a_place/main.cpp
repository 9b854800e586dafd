// Asks the user for a place with one call and prints what comes back. There is no phone here,
// so after asking, the program plays the user: it waits for the list of nearby places and taps
// the first one through the window, as a finger would.
#include <cstdio>
#include <functional>

#include "placepicker/VorlenPlacePicker.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITableView.h"

namespace {

std::shared_ptr<UITableView> findTable(const std::shared_ptr<UIView>& view) {
  if (auto table = std::dynamic_pointer_cast<UITableView>(view)) return table;
  for (const auto& child : view->subviews()) {
    if (auto table = findTable(child)) return table;
  }
  return nullptr;
}

// Taps the first place of the picker's list once it shows one.
bool tapFirstPlace() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto list = window ? findTable(window) : nullptr;
  if (!list || list->numberOfSections() < 2 || list->numberOfRowsInSection(1) < 1) return false;
  auto first = list->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1));
  if (!first || first->reuseIdentifier() == "activityIndicatorCell") return false;
  CGRect row = list->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1));
  CGPoint point = list->convertPointToView(CGPointMake(CGRectGetMidX(row), CGRectGetMidY(row)), nullptr);
  window->sendTouchBegan(1, point);
  window->sendTouchEnded(1, point);
  return true;
}

}  // namespace

int main() {
  auto zurich = NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555});
  auto picker = NVXPlacePicker::initWithConfig(NVXPlacePickerConfig::initWithViewport(zurich));

  bool done = false;
  int status = 1;
  picker->pickPlaceWithResultCallbackDidDisappearCallback(
      [&](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
        if (place) {
          std::printf("picked %s: %s (%.5f, %.5f)\n", place->placeID().c_str(), place->name().c_str(),
                      place->coordinate().latitude, place->coordinate().longitude);
          status = 0;
        } else if (error) {
          std::printf("failed: %s\n", error->description().c_str());
        } else {
          std::printf("cancelled\n");
        }
      },
      [&] { done = true; });

  auto& loop = NSRunLoop::mainRunLoop();
  if (!loop.runUntil(tapFirstPlace, 10.0)) {
    std::printf("the list never showed a place\n");
    return 1;
  }
  loop.runUntil([&] { return done; }, 10.0);
  return status;
}
