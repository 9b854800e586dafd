#include "sdk/places/NVXPlaceRecord.h"

#include <cmath>

#include "platform/foundation/NSUnicode.h"

namespace {

constexpr std::size_t kMaxTextBytes = 4096;

bool isUTF8(const std::string& text) {
  return NSUnicodeReplacingInvalidUTF8(text) == text;
}

bool isCategoryName(const std::string& type) {
  if (type.empty() || type.size() > 64) return false;
  for (char c : type) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string NVXPlaceRecordValidationError(const NVXPlaceRecord& record) {
  if (isBlank(record.placeID)) return "the place has no ID";
  if (isBlank(record.name)) return "the place has no name";
  for (const std::string* text : {&record.placeID, &record.name}) {
    if (text->size() > kMaxTextBytes) return "a text is longer than 4096 bytes";
    if (!isUTF8(*text)) return "a text is not valid UTF-8";
  }
  if (record.formattedAddress) {
    if (record.formattedAddress->size() > kMaxTextBytes) return "the address is too long";
    if (!isUTF8(*record.formattedAddress)) return "the address is not valid UTF-8";
  }
  if (!CLLocationCoordinate2DIsValid(record.coordinate))
    return "the coordinate is outside latitude -90...90, longitude -180...180";
  for (const auto& type : record.types) {
    if (!isCategoryName(type)) return "\"" + type + "\" is not a category name";
  }
  if (record.population < 0) return "the population is negative";
  if (!std::isfinite(record.radiusMetres) || record.radiusMetres <= 0)
    return "the radius is not a positive number of metres";
  for (const auto& attribution : record.htmlAttributions) {
    if (!isUTF8(attribution)) return "an attribution is not valid UTF-8";
  }
  return {};
}
