// A user's GeoJSON places file: any bytes must give places or rejections, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sdk/places/NVXGeoJSONPlacesReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  NVXGeoJSONPlacesReader::readStreamSizeOptionsRowsProgressError(
      input, size, NVXUserPlacesImportOptions{}, [](NVXUserPlacesRow&&) { return true; },
      [](uint64_t, uint64_t) {}, &error);
  return 0;
}
