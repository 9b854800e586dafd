/*
 * Turns a CSV stream into place records, handing them one at a time to the caller's row handler.
 * The header is read first and fixes which position feeds which field; each later record is then
 * converted through that mapping and delivered either as a place or with the reason it was
 * rejected. A bad row does not stop the import, while an unusable header or an unclosed quote
 * does. Nothing is collected here, so rows delivered before such a failure have already reached
 * the handler.
 */
#include "sdk/places/NVXCSVPlacesReader.h"

#include <algorithm>
#include <map>
#include <optional>

#include "sdk/places/NVXCSVReader.h"
#include "sdk/places/NVXPlaceCategories.h"

namespace {

constexpr std::size_t kProgressEveryRows = 2000;

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes above 127 can be.
std::string lowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Splits at spaces, semicolons, commas and tabs. Runs of separators give no empty items: "cafe;
// bar" yields "cafe" and "bar".
std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text) {
    if (c == ' ' || c == ';' || c == ',' || c == '\t') {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

// Positions in the header row; an unset one means the file has no such column.
struct Columns {
  std::optional<std::size_t> name, latitude, longitude, id, address, category, types, radius;
};

// The leftmost matching header column wins, whatever the order of names: a header starting
// "lat,latitude" gives 0 for the latitude. The names must be lower case, since just the header
// side is folded.
std::optional<std::size_t> findColumn(const std::vector<std::string>& header,
                                      const std::vector<const char*>& names) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string column = lowerCased(NVXTrimmedText(header[i]));
    for (const char* name : names)
      if (column == name) return i;
  }
  return std::nullopt;
}

// The row's place, or the reason it is none.
std::string recordForRow(const std::vector<std::string>& fields, const Columns& columns,
                         const NVXUserPlacesImportOptions& options, NVXPlaceRecord* record) {
  // An absent column reads like a blank field, so optional values need one test. Indexing is in
  // range because the caller has already matched the row's field count to the header's.
  auto text = [&](const std::optional<std::size_t>& column) -> std::string {
    return column ? std::string(NVXTrimmedText(fields[*column])) : std::string();
  };
  record->name = text(columns.name);
  if (record->name.empty()) return "the name is empty";
  std::string latitude = text(columns.latitude), longitude = text(columns.longitude);
  if (!NVXParseDecimal(latitude, &record->coordinate.latitude))
    return "the latitude \"" + latitude + "\" is not a number";
  if (!NVXParseDecimal(longitude, &record->coordinate.longitude))
    return "the longitude \"" + longitude + "\" is not a number";

  std::string category = text(columns.category);
  if (!category.empty()) {
    if (!NVXIsPlaceCategoryName(category)) return NVXUnknownCategoryReason(category);
    record->types = NVXTypesForPlaceCategory(category);
  }
  // The category's types come first; types repeated here are skipped, so the list keeps its order
  // without duplicates.
  for (auto& type : splitList(text(columns.types))) {
    if (std::find(record->types.begin(), record->types.end(), type) == record->types.end())
      record->types.push_back(std::move(type));
  }
  if (std::string address = text(columns.address); !address.empty())
    record->formattedAddress = address;
  // The default stands when the radius is absent or blank. A given radius must be above zero, so
  // "0" rejects the row instead of falling back.
  record->radiusMetres = options.defaultRadiusMetres;
  if (std::string radius = text(columns.radius); !radius.empty()) {
    if (!NVXParseDecimal(radius, &record->radiusMetres) || record->radiusMetres <= 0)
      return "the radius \"" + radius + "\" is not a positive number of metres";
  }
  std::string id = text(columns.id);
  // With source "shops", the id "12" becomes "shops:12". Without an id, one is generated from the
  // source, name and coordinate, so those must be filled in before this point.
  record->placeID =
      id.empty() ? NVXGeneratedPlaceIDForRow(options.source, record->name, record->coordinate)
                 : options.source + ":" + id;
  record->htmlAttributions = options.htmlAttributions;
  // Runs last, on the completed record. An empty result means the row is accepted.
  return NVXPlaceRecordValidationError(*record);
}

}  // namespace

// Returns false with *error set when the file fails. True also covers a handler that stopped the
// reading early. notes and progress may be empty; error must not be null.
bool NVXCSVPlacesReader::readStreamSizeOptionsRowsProgressError(
    std::istream& input, uint64_t totalBytes, const NVXUserPlacesImportOptions& options,
    const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
    std::vector<std::string>* notes, std::string* error) {
  NVXCSVReader reader(input);
  std::vector<std::string> header;
  if (!reader.readRecord(&header)) {
    *error = "the file has no header row";
    return false;
  }
  if (!reader.wellFormed()) {
    *error = "a quoted field of the header row is never closed";
    return false;
  }
  Columns columns;
  // Each field with the names its column may have, in the order they are looked for.
  const std::pair<std::optional<std::size_t>*, std::vector<const char*>> columnNames[] = {
      {&columns.name, {"name"}},
      {&columns.latitude, {"latitude", "lat"}},
      {&columns.longitude, {"longitude", "lon", "lng", "long"}},
      {&columns.id, {"id", "place_id", "placeid"}},
      {&columns.address, {"address", "formatted_address", "formattedaddress"}},
      {&columns.category, {"category", "type"}},
      {&columns.types, {"types"}},
      {&columns.radius, {"radius", "radius_m"}},
  };
  // Fills the members of columns through the pointers in the table.
  for (const auto& [column, names] : columnNames) *column = findColumn(header, names);
  if (!columns.name || !columns.latitude || !columns.longitude) {
    *error = "the header row must name the columns name, latitude and longitude";
    return false;
  }
  // A column the reader does not use is left out, and said so: it may be a misspelt one, or a
  // second column for a field another column gives already.
  if (notes) {
    // Marks the positions that feed a field; each remaining one gets a note.
    std::vector<bool> used(header.size(), false);
    for (const auto& [column, names] : columnNames)
      if (*column) used[**column] = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (used[i]) continue;
      std::string name(NVXTrimmedText(header[i]));
      std::string taken;
      for (const auto& [column, names] : columnNames) {
        // Matches this single header against each field's names. For "name,lat,lng,latitude", the
        // last column is reported as repeating "lat".
        if (*column && findColumn({header[i]}, names))
          taken = NVXTrimmedText(header[**column]);
      }
      notes->push_back(taken.empty()
                           ? "the column \"" + name + "\" is not one this reader knows; it was left out"
                           : "the column \"" + name + "\" gives what the column \"" + taken +
                                 "\" gives already; it was left out");
    }
  }

  std::vector<std::string> fields;
  std::size_t count = 0;
  while (reader.readRecord(&fields)) {
    NVXUserPlacesRow row;
    row.location = "line " + std::to_string(reader.recordLine());
    // A fresh record for each row, so nothing carries over from the previous one, even after a
    // rejection part way through.
    NVXPlaceRecord record;
    // The rest of the file ran into the open field: its rows are lost, so the file fails.
    if (!reader.wellFormed()) {
      *error = "a quoted field of the row on " + row.location +
               " is never closed (every line after it would be part of that field)";
      return false;
    }
    // A row of another length is rejected whole, because its values could not be matched to
    // columns reliably.
    if (fields.size() != header.size())
      row.rejection = "the row has " + std::to_string(fields.size()) + " fields, the header " +
                      std::to_string(header.size());
    else
      row.rejection = recordForRow(fields, columns, options, &record);
    if (row.rejection.empty()) row.record = std::move(record);
    // A false result from the handler ends the import as a success, without the final progress
    // call.
    if (!rows(std::move(row))) return true;
    // Rejected rows count too, so progress is reported after rows 2000, 4000 and so on. The count
    // advances just when a progress handler is given.
    if (progress && ++count % kProgressEveryRows == 0) progress(reader.bytesRead(), totalBytes);
  }
  // Reports the end position even when the row count is not a multiple of the interval.
  if (progress) progress(reader.bytesRead(), totalBytes);
  return true;
}
