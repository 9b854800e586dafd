#include <cstdio>

#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/testing/NVXPlacePickerTestDriver.h"
#include "platform/foundation/NSRunLoop.h"

int main() {
  auto zurich = NVXCoordinateBounds::initWithCoordinateCoordinate({47.365, 8.530}, {47.380, 8.555});
  auto picker = NVXPlacePicker::initWithConfig(NVXPlacePickerConfig::initWithViewport(zurich));
  bool done = false;
  picker->pickPlaceWithCallback([&](std::shared_ptr<NVXPlace> place, std::shared_ptr<const NSError> error) {
    // (place, nothing): picked; (nothing, nothing): cancelled; (nothing, error): failed
    if (place) std::printf("picked %s\n", place->name().c_str());
    else if (error) std::printf("failed: %s\n", error->description().c_str());
    else std::printf("cancelled\n");
    done = true;
  });

  // There is no person here: the program plays the user, who taps the first listed place.
  NVXPlacePickerTestDriver user;
  if (!user.waitForPlaces() || !user.tapRowAtIndex(0).empty()) return 1;
  NSRunLoop::mainRunLoop().runUntil([&] { return done; });
  return 0;
}
