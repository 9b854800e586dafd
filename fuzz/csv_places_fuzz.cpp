// A user's CSV places file: any bytes must give places or rejections, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/places/NVXCSVPlacesReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  std::vector<std::string> notes;
  NVXCSVPlacesReader::readStreamSizeOptionsRowsProgressError(
      input, size, NVXUserPlacesImportOptions{}, [](NVXUserPlacesRow&&) { return true; },
      [](uint64_t, uint64_t) {}, &notes, &error);
  return 0;
}
