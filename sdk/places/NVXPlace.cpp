#include "sdk/places/NVXPlace.h"

#include "platform/foundation/NSString.h"

std::shared_ptr<NVXPlace>
NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
    std::string placeID, std::string name, std::optional<std::string> formattedAddress,
    CLLocationCoordinate2D coordinate, std::vector<std::string> types,
    std::vector<std::string> htmlAttributions) {
  return std::shared_ptr<NVXPlace>(new NVXPlace(std::move(placeID), std::move(name),
                                                std::move(formattedAddress), coordinate,
                                                std::move(types), std::move(htmlAttributions)));
}

NVXPlace::NVXPlace(std::string placeID, std::string name,
                   std::optional<std::string> formattedAddress, CLLocationCoordinate2D coordinate,
                   std::vector<std::string> types, std::vector<std::string> htmlAttributions)
    : placeID_(std::move(placeID)),
      name_(std::move(name)),
      formattedAddress_(std::move(formattedAddress)),
      coordinate_(coordinate),
      types_(std::move(types)),
      htmlAttributions_(std::move(htmlAttributions)) {}

std::string NVXPlace::description() const {
  return NSStringWithFormat("<NVXPlace %@ \"%@\" (%f, %f)>", placeID_, name_, coordinate_.latitude,
                            coordinate_.longitude);
}
