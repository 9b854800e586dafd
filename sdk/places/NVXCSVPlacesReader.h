#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "sdk/places/NVXUserPlacesImportTypes.h"

// Reads places from CSV with a header row naming the columns (in any case and order; other
// columns are ignored):
//   name                              required
//   latitude | lat, longitude | lon | lng     required, decimal degrees
//   id                                the row's own ID, giving the place ID "<source>:<id>"
//   address | formatted_address       the address shown
//   category                          one of the picker's categories (NVXPlaceCategoryNames)
//   types                             further type names, separated by spaces or ';'
//   radius                            metres the place reaches from its point
// Every row becomes a place or a rejection with its line; a header without the required
// columns fails the whole file.
class NVXCSVPlacesReader {
 public:
  static bool readStreamSizeOptionsRowsProgressError(std::istream& input, uint64_t totalBytes,
                                                     const NVXUserPlacesImportOptions& options,
                                                     const NVXUserPlacesRowHandler& rows,
                                                     const NVXUserPlacesProgressHandler& progress,
                                                     std::string* error);

  NVXCSVPlacesReader() = delete;
};
