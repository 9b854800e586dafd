// A user's OSM XML file: any bytes must give places, skipped elements or rejections, never a
// crash. The reader streams from a file, so each input is written to one first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sdk/places/NVXOSMPlacesReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/nvx-osm-fuzz-" + std::to_string(getpid()) + ".osm";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  std::size_t skipped = 0;
  std::string error;
  NVXOSMPlacesReader::readFileSizeOptionsRowsProgressSkippedError(
      path, size, NVXUserPlacesImportOptions{}, [](NVXUserPlacesRow&&) { return true; },
      [](uint64_t, uint64_t) {}, &skipped, &error);
  return 0;
}
