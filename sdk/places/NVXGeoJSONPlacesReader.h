#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "sdk/places/NVXUserPlacesImportTypes.h"

// Reads places from GeoJSON (RFC 7946): a FeatureCollection, or a single Feature, whose
// features have Point geometries ([longitude, latitude]). Features are read one at a time, so
// a large file never sits in memory whole. Properties used:
//   name                          required
//   placeID                       the place ID as it is (as the query tool writes it); else
//                                 the feature's "id" or an "id" property gives "<source>:<id>"
//   formattedAddress | address    the address shown
//   category                      one of the picker's categories (NVXPlaceCategoryNames)
//   types                         an array of type names
//   population, radius            numbers
//   htmlAttributions              an array of HTML fragments
// A feature that is not a named point becomes a rejection; JSON that does not parse fails
// the whole file.
class NVXGeoJSONPlacesReader {
 public:
  static bool readStreamSizeOptionsRowsProgressError(std::istream& input, uint64_t totalBytes,
                                                     const NVXUserPlacesImportOptions& options,
                                                     const NVXUserPlacesRowHandler& rows,
                                                     const NVXUserPlacesProgressHandler& progress,
                                                     std::string* error);

  NVXGeoJSONPlacesReader() = delete;
};
