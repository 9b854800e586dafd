/*
 * Judges whether a place record may be stored, answering with a sentence about the first rule it
 * breaks or with an empty string. The public function walks the fields in a fixed order and leaves
 * the judging of single strings to small helpers. A record with several faults therefore reports
 * just the earliest one. No state is kept between calls.
 */
#include "sdk/places/NVXPlaceRecord.h"

#include <cmath>

#include "platform/foundation/NSUnicode.h"

namespace {

constexpr std::size_t kMaxTextBytes = 4096;

// Text is valid when replacing its invalid parts changes nothing.
bool isUTF8(const std::string& text) {
  return NSUnicodeReplacingInvalidUTF8(text) == text;
}

// C strings end at NUL: a name holding one would show (and match) only up to it.
bool holdsNUL(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

// A space is refused too, which matters to NVXPlaceStore: it splits type lists at spaces, so "bus
// station" would come back as two types.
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
    // The loop points at the record's own fields, so comparing addresses tells which one failed.
    if (holdsNUL(*text))
      return text == &record.name ? "the name holds a NUL byte" : "the ID holds a NUL byte";
  }
  if (record.formattedAddress) {
    if (record.formattedAddress->size() > kMaxTextBytes) return "the address is too long";
    if (!isUTF8(*record.formattedAddress)) return "the address is not valid UTF-8";
    if (holdsNUL(*record.formattedAddress)) return "the address holds a NUL byte";
  }
  if (!CLLocationCoordinate2DIsValid(record.coordinate))
    return "the coordinate is outside latitude -90...90, longitude -180...180";
  for (const auto& type : record.types) {
    if (!isCategoryName(type)) return "\"" + type + "\" is not a category name";
  }
  if (record.population < 0) return "the population is negative";
  // NaN compares false with everything, so the second test alone would let it through, and
  // infinity as well.
  if (!std::isfinite(record.radiusMetres) || record.radiusMetres <= 0)
    return "the radius is not a positive number of metres";
  for (const auto& attribution : record.htmlAttributions) {
    if (!isUTF8(attribution)) return "an attribution is not valid UTF-8";
  }
  for (const auto& name : record.alternateNames) {
    if (name.size() > kMaxTextBytes) return "an alternate name is longer than 4096 bytes";
    if (!isUTF8(name)) return "an alternate name is not valid UTF-8";
  }
  auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
  // The length is tested first so that both indexes exist: "CH" passes, "ch" and "CHE" do not.
  if (!record.countryCode.empty() &&
      (record.countryCode.size() != 2 || !isCapital(record.countryCode[0]) ||
       !isCapital(record.countryCode[1])))
    return "the country code \"" + record.countryCode + "\" is not two capital letters";
  return {};
}
