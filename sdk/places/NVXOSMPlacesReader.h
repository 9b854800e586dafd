#pragma once

#include <cstdint>
#include <string>

#include "sdk/places/NVXUserPlacesImportTypes.h"

// Reads places from an OpenStreetMap XML file (.osm): the nodes whose tags map to one of the
// picker's categories (NVXPlaceCategoryForOSMTags). Read as a stream with libxml2's reader,
// so planet extracts of any size pass through in constant memory; no DTD or external entity
// is ever loaded.
//
// A node becomes "osm:node/<id>" named by its name tag, addressed from its addr:* tags
// ("Bahnhofplatz 15, 8001 Zürich"), credited to OpenStreetMap under the ODbL unless the
// options name attributions. A node of a category without a name, or without a readable
// coordinate, is a rejection; nodes of no category are counted as skipped. XML that is not
// well formed fails the whole file.
class NVXOSMPlacesReader {
 public:
  static bool readFileSizeOptionsRowsProgressSkippedError(
      const std::string& path, uint64_t totalBytes, const NVXUserPlacesImportOptions& options,
      const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
      std::size_t* skipped, std::string* error);

  // The attribution OpenStreetMap's licence asks for.
  static const char* const kOpenStreetMapAttribution;

  NVXOSMPlacesReader() = delete;
};
