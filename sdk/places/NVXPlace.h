#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

// A place as the places service describes it. Immutable; final because markers and lists tell
// places from other user data by their exact class.
class NVXPlace final : public NSObject {
  struct Token {
    explicit Token() = default;
  };

 public:
  // A list of texts that places may share: immutable, like the places.
  using SharedTexts = std::shared_ptr<const std::vector<std::string>>;

  static std::shared_ptr<NVXPlace>
  initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      std::string placeID, std::string name, std::optional<std::string> formattedAddress,
      CLLocationCoordinate2D coordinate, std::vector<std::string> types,
      std::vector<std::string> htmlAttributions);
  // The same with lists shared with other places (a database's places have a few lists
  // between them); nullptr is an empty list.
  static std::shared_ptr<NVXPlace>
  initWithPlaceIDNameFormattedAddressCoordinateSharedTypesHtmlAttributions(
      std::string placeID, std::string name, std::optional<std::string> formattedAddress,
      CLLocationCoordinate2D coordinate, SharedTexts types, SharedTexts htmlAttributions);

  // For the factories only (make_shared needs a public constructor).
  NVXPlace(Token, std::string placeID, std::string name,
           std::optional<std::string> formattedAddress, CLLocationCoordinate2D coordinate,
           SharedTexts types, SharedTexts htmlAttributions);

  const std::string& placeID() const { return placeID_; }
  const std::string& name() const { return name_; }
  // Absent when the service knows no address for the place.
  const std::optional<std::string>& formattedAddress() const { return formattedAddress_; }
  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  // Most specific first, e.g. {"cafe", "food", "point_of_interest"}.
  const std::vector<std::string>& types() const { return *types_; }
  // HTML fragments crediting the data's sources; see NVXConvertHTMLArrayToAttributedString.
  const std::vector<std::string>& htmlAttributions() const { return *htmlAttributions_; }

  std::string description() const override;

 private:
  std::string placeID_;
  std::string name_;
  std::optional<std::string> formattedAddress_;
  CLLocationCoordinate2D coordinate_;
  SharedTexts types_;             // never null
  SharedTexts htmlAttributions_;  // never null
};
