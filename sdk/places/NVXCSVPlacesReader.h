#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "sdk/places/NVXUserPlacesImportTypes.h"

// Reads places from CSV with a header row naming the columns (in any case and order; any
// other column is left out with a note saying so):
//   name                              required
//   latitude | lat, longitude | lon | lng | long     required, decimal degrees
//   id | place_id                     the row's own ID, giving the place ID "<source>:<id>"
//   address | formatted_address       the address shown
//   category | type                   one of the picker's categories (NVXPlaceCategoryNames)
//   types                             further type names, separated by spaces or ';'
//   radius | radius_m                 metres the place reaches from its point
// Every row becomes a place or a rejection with its line; a header without the required
// columns, or a quoted field never closed (which would swallow every line after it), fails
// the whole file.
class NVXCSVPlacesReader {
 public:
  static bool readStreamSizeOptionsRowsProgressError(std::istream& input, uint64_t totalBytes,
                                                     const NVXUserPlacesImportOptions& options,
                                                     const NVXUserPlacesRowHandler& rows,
                                                     const NVXUserPlacesProgressHandler& progress,
                                                     std::vector<std::string>* notes,
                                                     std::string* error);

  NVXCSVPlacesReader() = delete;
};
