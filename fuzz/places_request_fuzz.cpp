// libFuzzer target for the places server's request checks (PlacesRequestValidation): the input
// is a query string, split into parameters at '&' and '=' (no decoding, so any byte reaches the
// checks). Checks that whatever is accepted is within the protocol's bounds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/places/PlacesRequestValidation.h"

namespace validation = PlacesRequestValidation;

namespace {

// Splits at the first '=' of each pair, so "a=b=c&d" gives "a" the value "b=c" and "d" an empty
// value. A trailing '&' adds no parameter, because the text left after it is empty.
validation::Parameters parametersFrom(std::string_view text) {
  validation::Parameters parameters;
  while (!text.empty()) {
    std::size_t end = text.find('&');
    std::string_view pair = text.substr(0, end);
    // Without an '=' the whole pair is the name. The value needs its own case, since npos + 1
    // wraps to 0 and would give the name again as the value.
    std::size_t equals = pair.find('=');
    parameters.emplace(std::string(pair.substr(0, equals)),
                       equals == std::string_view::npos ? std::string()
                                                        : std::string(pair.substr(equals + 1)));
    // The last pair must leave the loop here: end + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parameters;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parameters = parametersFrom(text);

  std::string error;
  // A coordinate comes with an empty message, a refusal with a non-empty one.
  if (auto at = validation::coordinate(parameters, &error)) {
    check(error.empty());
    check(std::isfinite(at->latitude) && std::abs(at->latitude) <= 90);
    check(std::isfinite(at->longitude) && std::abs(at->longitude) <= 180);
  } else {
    check(!error.empty());
  }

  // A message left from a refused coordinate would let the check of a refused query pass.
  error.clear();
  if (auto query = validation::textQuery(parameters, &error)) {
    check(!query->text.empty() && query->text.size() <= validation::kMaxQueryBytes);
    check(validation::isCleanUTF8(query->text));
    check(query->limit >= 1 && query->limit <= validation::kMaxLimit);
    if (query->bounds) {
      // West and east are not compared: an area across the 180th meridian, say from 170 to -170,
      // has west above east.
      check(query->bounds->south <= query->bounds->north);
      check(std::abs(query->bounds->south) <= 90 && std::abs(query->bounds->north) <= 90);
      check(std::abs(query->bounds->west) <= 180 && std::abs(query->bounds->east) <= 180);
    }
  } else {
    check(!error.empty());
  }

  error.clear();
  // The place ID is the whole raw input, so '&' and '=' reach this check too.
  if (validation::placeID(text, &error))
    check(!text.empty() && text.size() <= validation::kMaxPlaceIDBytes &&
          validation::isCleanUTF8(text));
  return 0;
}
