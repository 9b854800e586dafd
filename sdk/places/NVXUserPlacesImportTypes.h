#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/places/NVXPlaceRecord.h"

// What a user's places file is read with.
struct NVXUserPlacesImportOptions {
  // Prefixes the IDs of the file's places: "<source>:<the row's ID>".
  std::string source = "user";
  // The attributions of places that name none themselves.
  std::vector<std::string> htmlAttributions;
  // How far a place reaches from its point when the row does not say.
  double defaultRadiusMetres = kNVXDefaultPlaceRadiusMetres;
};

// One row of a file as read: a place, or why it is not one. `location` names the row for the
// report ("line 12", "feature 3", "node 240109189").
struct NVXUserPlacesRow {
  std::string location;
  std::optional<NVXPlaceRecord> record;
  std::string rejection;
};

// Takes each row; false stops the reading (the database failed).
using NVXUserPlacesRowHandler = std::function<bool(NVXUserPlacesRow&&)>;
// Bytes of the file read so far and its size (0 when unknown).
using NVXUserPlacesProgressHandler = std::function<void(uint64_t bytesRead, uint64_t totalBytes)>;

struct NVXUserPlacesImportReport {
  struct Rejection {
    std::string location;
    std::string reason;
  };
  std::size_t inserted = 0;
  std::size_t updated = 0;
  std::vector<Rejection> rejected;
  // Elements that are not places (OSM nodes with no tag of a category), not counted as errors.
  std::size_t skipped = 0;
  // What the reader left out of the file as a whole and says so (a CSV column it does not
  // know).
  std::vector<std::string> notes;
};

// The ID of a row that has none: a hash of its name and coordinate, so that importing the same
// file again finds the same places.
std::string NVXGeneratedPlaceIDForRow(const std::string& source, const std::string& name,
                                      CLLocationCoordinate2D coordinate);

// The text without white space at its ends.
std::string_view NVXTrimmedText(std::string_view text);
// A decimal number written the way data files write it ("47.3769", "-8.5e-1"), ignoring white
// space around it; false for anything else ("47,37", "", "nan").
bool NVXParseDecimal(std::string_view text, double* value);

// Why a file's category is none: "\"bakery\" is not a category; the categories are airport,
// atm, ...", every category named.
std::string NVXUnknownCategoryReason(const std::string& category);
