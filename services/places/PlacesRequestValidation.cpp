/*
 * Turns the text of request parameters into typed values, refusing the request at the first one
 * that does not fit. The checks build on single, which gives nullopt both for an absent parameter
 * and for a repeated one; only a message in *error tells the two apart. The caller therefore has
 * to pass an empty error string, and may pass the same one on to a further check only while it is
 * still empty.
 */
#include "services/places/PlacesRequestValidation.h"

#include <charconv>
#include <cmath>

namespace PlacesRequestValidation {

namespace {

std::optional<double> number(const std::string& text) {
  double value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "12abc" stops at "a" and is refused. from_chars also
  // reads "inf" and "nan", and a NaN would pass the range comparisons in numberInRange, as both
  // are false for it.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<double> numberInRange(const Parameters& parameters, const std::string& name,
                                    double low, double high, bool required, std::string* error) {
  auto text = single(parameters, name, error);
  // A message already set by single, for a repeated parameter, is kept rather than replaced by "is
  // required".
  if (!text) {
    if (error->empty() && required) *error = "the parameter " + name + " is required";
    return std::nullopt;
  }
  auto value = number(*text);
  if (!value || *value < low || *value > high) {
    *error = "the parameter " + name + " must be a number from " +
             std::to_string(int(low)) + " to " + std::to_string(int(high));
    return std::nullopt;
  }
  return value;
}

bool isCategoryName(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

bool isCleanUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length;
    unsigned int codePoint;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      codePoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      codePoint = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      codePoint = c & 0x07;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // reads nothing past it.
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The decoded value shows what the bit patterns alone let through. C1 BF decodes to 0x7F,
    // below the 0x80 a two-byte form starts at, so it is overlong; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::optional<std::string> single(const Parameters& parameters, const std::string& name,
                                  std::string* error) {
  auto [first, last] = parameters.equal_range(name);
  if (first == last) return std::nullopt;
  if (std::next(first) != last) {
    *error = "the parameter " + name + " is given more than once";
    return std::nullopt;
  }
  return first->second;
}

std::optional<Coordinate> coordinate(const Parameters& parameters, std::string* error) {
  auto latitude = numberInRange(parameters, "lat", -90, 90, true, error);
  if (!latitude) return std::nullopt;
  auto longitude = numberInRange(parameters, "lon", -180, 180, true, error);
  if (!longitude) return std::nullopt;
  return Coordinate{*latitude, *longitude};
}

bool source(const Parameters& parameters, std::string* error) {
  auto value = single(parameters, "source", error);
  if (!error->empty()) return false;
  if (value && *value != "default" && *value != "outdoor") {
    *error = "the parameter source must be default or outdoor";
    return false;
  }
  return true;
}

std::optional<PlacesTextQuery> textQuery(const Parameters& parameters, std::string* error) {
  PlacesTextQuery query;
  auto text = single(parameters, "q", error);
  if (!text) {
    if (error->empty()) *error = "the parameter q is required";
    return std::nullopt;
  }
  if (text->empty() || text->size() > kMaxQueryBytes) {
    *error = "the parameter q must have 1 to " + std::to_string(kMaxQueryBytes) + " bytes";
    return std::nullopt;
  }
  if (!isCleanUTF8(*text)) {
    *error = "the parameter q must be UTF-8 text without NUL characters";
    return std::nullopt;
  }
  query.text = *text;

  auto type = single(parameters, "type", error);
  if (!error->empty()) return std::nullopt;
  if (type) {
    if (!isCategoryName(*type)) {
      *error = "the parameter type must be a category name (a-z, 0-9 and _)";
      return std::nullopt;
    }
    query.type = *type;
  }

  int given = 0;
  // Counts repeats too: south given twice and nothing else makes 2, and the reading below then
  // reports the repeat.
  for (const char* name : {"south", "west", "north", "east"}) given += int(parameters.count(name));
  if (given != 0) {
    auto south = numberInRange(parameters, "south", -90, 90, true, error);
    auto west = south ? numberInRange(parameters, "west", -180, 180, true, error) : std::nullopt;
    auto north = west ? numberInRange(parameters, "north", -90, 90, true, error) : std::nullopt;
    auto east = north ? numberInRange(parameters, "east", -180, 180, true, error) : std::nullopt;
    // Each bound is read only if the one before it was good, so an empty east stands for a failure
    // of any of the four, and the message is about the first that failed.
    if (!east) {
      *error += " (bounds take all four of south, west, north and east, or none)";
      return std::nullopt;
    }
    // West greater than east is let through, as such a box crosses the antimeridian; the search
    // SQL splits it in two there.
    if (*south > *north) {
      *error = "the parameter south must not be greater than north";
      return std::nullopt;
    }
    query.bounds = PlacesBox{*south, *west, *north, *east};
  }

  auto limit = single(parameters, "limit", error);
  if (!error->empty()) return std::nullopt;
  if (limit) {
    int value = 0;
    auto [end, failure] = std::from_chars(limit->data(), limit->data() + limit->size(), value);
    // "5.0" leaves ".0" unread and a number too large for int sets failure, so both are refused
    // like 0 or 21.
    if (limit->empty() || failure != std::errc() || end != limit->data() + limit->size() ||
        value < 1 || value > kMaxLimit) {
      *error = "the parameter limit must be a whole number from 1 to " + std::to_string(kMaxLimit);
      return std::nullopt;
    }
    query.limit = value;
  }
  return query;
}

bool placeID(std::string_view id, std::string* error) {
  if (id.empty() || id.size() > kMaxPlaceIDBytes || !isCleanUTF8(id)) {
    *error = "a place ID has 1 to " + std::to_string(kMaxPlaceIDBytes) +
             " bytes of UTF-8 text without NUL characters";
    return false;
  }
  return true;
}

}  // namespace PlacesRequestValidation
