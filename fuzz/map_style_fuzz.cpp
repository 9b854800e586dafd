// The map style parser on arbitrary text: it must answer with a style or an error, never crash,
// hang or leak; a style it accepts must answer queries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/maps/NVXMapStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const NSError> error;
  auto style = NVXMapStyle::styleWithJSONStringError(text, &error);
  if (style) {
    if (error) __builtin_trap();
    style->isHidden("poi.business", "labels.icon");
    style->stylersForFeatureElement("road.highway", "geometry.fill");
  } else if (!error || error->localizedFailureReason().empty()) {
    __builtin_trap();
  }
  return 0;
}
