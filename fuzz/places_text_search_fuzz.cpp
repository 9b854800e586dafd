// The user's search text as it reaches the places database's name index, with or without the
// map's bounds: any text must give an answer or an error, and text that is valid UTF-8 must
// always give an answer (whatever quotes, operators or words it holds).
//
// Input: a first byte whose low bit asks for bounds, then (with bounds) four 16-bit corners
// scaled to latitudes and longitudes, then the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/NSUnicode.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesDatabaseWriter.h"
#include "sdk/places/NVXUserPlacesImporter.h"

namespace {

// The tests' fixture places (central Zurich, Kloten, Taveuni, Longyearbyen) in a database made
// once per run.
NVXPlacesDatabase& fixtureDatabase() {
  static const std::string path = "/tmp/nvx-fuzz-search-" + std::to_string(getpid()) + ".db";
  static std::shared_ptr<NVXPlacesDatabase> database = [] {
    std::filesystem::remove(path);
    std::shared_ptr<const NSError> error;
    NVXPlacesDatabaseWriter::createDatabaseAtPathError(path, &error);
    auto importer = NVXUserPlacesImporter::initWithDatabasePathError(path, &error);
    NVXUserPlacesImportReport report;
    if (!importer || !importer->importFileFormatOptionsReportError(
                         NVX_SOURCE_DIR "/tests/sdk/places/fixtures/places.geojson",
                         NVXUserPlacesImporter::Format::GeoJSON, {}, &report, &error)) {
      std::fprintf(stderr, "cannot make the fixture database: %s\n",
                   error ? error->localizedDescription().c_str() : "?");
      std::abort();
    }
    auto opened = NVXPlacesDatabase::openWithPathBusyTimeoutError(path, 0, &error);
    if (!opened) std::abort();
    std::atexit([] { std::filesystem::remove(path); });
    return opened;
  }();
  return *database;
}

double scaled(const uint8_t* bytes, double range) {
  auto value = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
  return value / 32768.0 * range;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::shared_ptr<NVXCoordinateBounds> bounds;
  size_t offset = 1;
  if ((data[0] & 1) && size >= 9) {
    bounds = NVXCoordinateBounds::initWithCoordinateCoordinate(
        {scaled(data + 1, 90), scaled(data + 3, 180)},
        {scaled(data + 5, 90), scaled(data + 7, 180)});
    offset = 9;
  }
  std::string text(reinterpret_cast<const char*>(data) + offset, size - offset);
  std::shared_ptr<const NSError> error;
  auto places = fixtureDatabase().autocompleteQueryBoundsError(text, bounds, &error);
  if (!places && NSUnicodeReplacingInvalidUTF8(text) == text) {
    std::fprintf(stderr, "the search failed on valid UTF-8: %s\n",
                 error ? error->localizedDescription().c_str() : "no error");
    std::abort();
  }
  return 0;
}
