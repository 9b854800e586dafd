/*
 * Builds immutable places along one path: the factory for plain vectors wraps them in shared
 * pointers and forwards to the shared-list factory, which runs the constructor. The constructor
 * replaces null lists, so types() and htmlAttributions() can dereference their pointers without a
 * check. Places given the same shared list hold one vector between them.
 */
#include "sdk/places/NVXPlace.h"

#include "platform/foundation/NSString.h"

namespace {

// A single static empty vector stands in for null lists, so places without texts allocate nothing
// for them. A list that is empty but not null is kept as it is.
NVXPlace::SharedTexts sharedOrEmpty(NVXPlace::SharedTexts texts) {
  static const auto kEmpty = std::make_shared<const std::vector<std::string>>();
  return texts ? std::move(texts) : kEmpty;
}

}  // namespace

std::shared_ptr<NVXPlace>
NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
    std::string placeID, std::string name, std::optional<std::string> formattedAddress,
    CLLocationCoordinate2D coordinate, std::vector<std::string> types,
    std::vector<std::string> htmlAttributions) {
  return initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
      std::move(placeID), std::move(name), std::move(formattedAddress), coordinate,
      std::make_shared<const std::vector<std::string>>(std::move(types)),
      std::make_shared<const std::vector<std::string>>(std::move(htmlAttributions)));
}

std::shared_ptr<NVXPlace>
NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
    std::string placeID, std::string name, std::optional<std::string> formattedAddress,
    CLLocationCoordinate2D coordinate, SharedTexts types, SharedTexts htmlAttributions) {
  // One allocation for the place and its count: a snap answer makes twenty of them.
  return std::make_shared<NVXPlace>(Token(), std::move(placeID), std::move(name),
                                    std::move(formattedAddress), coordinate, std::move(types),
                                    std::move(htmlAttributions));
}

// Token is private and its default constructor explicit, so outside code can neither name it nor
// pass {} in its place.
NVXPlace::NVXPlace(Token, std::string placeID, std::string name,
                   std::optional<std::string> formattedAddress, CLLocationCoordinate2D coordinate,
                   SharedTexts types, SharedTexts htmlAttributions)
    : placeID_(std::move(placeID)),
      name_(std::move(name)),
      formattedAddress_(std::move(formattedAddress)),
      coordinate_(coordinate),
      types_(sharedOrEmpty(std::move(types))),
      htmlAttributions_(sharedOrEmpty(std::move(htmlAttributions))) {}

// Address, types and attributions are left out, so places that differ only in those print alike.
std::string NVXPlace::description() const {
  return NSStringWithFormat("<NVXPlace %@ \"%@\" (%f, %f)>", placeID_, name_, coordinate_.latitude,
                            coordinate_.longitude);
}
