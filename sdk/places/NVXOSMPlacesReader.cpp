/*
 * Streams an OpenStreetMap XML file and hands its categorised nodes to the row handler one at a
 * time, as either a record or a rejection. For each node the attributes are read first, then the
 * tags, which decide the category; the name, coordinate and address are checked only after that.
 * Nodes without a category only raise the skipped count. Rows already delivered stay delivered
 * when a later XML error makes the whole read return false.
 */
#include "sdk/places/NVXOSMPlacesReader.h"

#include <algorithm>
#include <map>
#include <memory>

#include "sdk/places/NVXOSMXMLReader.h"
#include "sdk/places/NVXPlaceCategories.h"

const char* const NVXOSMPlacesReader::kOpenStreetMapAttribution =
    "Map data &copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap "
    "contributors</a>, licensed under the <a "
    "href=\"https://opendatacommons.org/licenses/odbl/1-0/\">Open Database License</a>";

namespace {

constexpr std::size_t kProgressEveryNodes = 5000;

using TagMap = std::map<std::string, std::string>;

// A missing tag and a blank one both come back as empty text, so callers need only one test.
std::string tag(const TagMap& tags, const char* key) {
  auto found = tags.find(key);
  return found == tags.end() ? std::string() : std::string(NVXTrimmedText(found->second));
}

// "Street 12, 8001 City" from the parts there are.
std::string addressFromTags(const TagMap& tags) {
  std::string street = tag(tags, "addr:street");
  if (street.empty()) street = tag(tags, "addr:place");
  std::string number = tag(tags, "addr:housenumber");
  // A house number without a street stands alone: number 12 and city Zürich give "12, Zürich".
  std::string line1 = street.empty() ? number : number.empty() ? street : street + " " + number;
  std::string postcode = tag(tags, "addr:postcode");
  std::string city = tag(tags, "addr:city");
  std::string line2 = postcode.empty() ? city : city.empty() ? postcode : postcode + " " + city;
  if (line1.empty()) return line2;
  return line2.empty() ? line1 : line1 + ", " + line2;
}

}  // namespace

bool NVXOSMPlacesReader::readFileSizeOptionsRowsProgressSkippedError(
    const std::string& path, uint64_t totalBytes, const NVXUserPlacesImportOptions& options,
    const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
    std::size_t* skipped, std::string* error) {
  std::unique_ptr<NVXOSMXMLReader> reader = NVXOSMXMLReader::openFile(path);
  if (!reader) {
    *error = "cannot read the file";
    return false;
  }
  NVXOSMXMLReader& r = *reader;

  std::size_t nodes = 0;
  while (r.nextTopLevelElement()) {
    if (!r.isNamed("node")) continue;

    // Taken before the children are visited, because the reader then stands on each child and
    // attribute() reads from that one.
    std::string id = r.attribute("id");
    std::string latitude = r.attribute("lat");
    std::string longitude = r.attribute("lon");
    TagMap tags;
    // The node's children: its <tag k="..." v="..."/> elements, up to the end of the node.
    bool complete = r.forEachChildElement([&] {
      // A key that occurs twice keeps its last value.
      if (r.isNamed("tag")) tags[r.attribute("k")] = r.attribute("v");
    });
    if (!complete) break;
    ++nodes;
    // Counts every completely read node, skipped ones too, so progress still moves through long
    // stretches without places.
    if (progress && nodes % kProgressEveryNodes == 0)
      progress(r.bytesConsumed(), totalBytes);

    std::string category = NVXPlaceCategoryForOSMTags(tags);
    if (category.empty()) {
      // Added to the caller's count, which is not reset here.
      ++*skipped;
      continue;
    }
    NVXUserPlacesRow row;
    row.location = "node " + (id.empty() ? "without id" : id);
    NVXPlaceRecord record;
    record.name = tag(tags, "name");
    // The first failing test gives the rejection. The id comes first because the place ID is built
    // from it.
    if (id.empty()) {
      row.rejection = "the node has no id";
    } else if (record.name.empty()) {
      row.rejection = "the " + category + " has no name tag";
    } else if (!NVXParseDecimal(latitude, &record.coordinate.latitude) ||
               !NVXParseDecimal(longitude, &record.coordinate.longitude)) {
      row.rejection = "the node has no readable lat and lon";
    } else {
      record.placeID = "osm:node/" + id;
      if (std::string address = addressFromTags(tags); !address.empty())
        record.formattedAddress = address;
      record.types = NVXTypesForPlaceCategory(category);
      record.radiusMetres = options.defaultRadiusMetres;
      // Attributions from the options replace the OpenStreetMap credit; they are not added to it.
      record.htmlAttributions = options.htmlAttributions.empty()
                                    ? std::vector<std::string>{kOpenStreetMapAttribution}
                                    : options.htmlAttributions;
      row.rejection = NVXPlaceRecordValidationError(record);
    }
    // A rejected row carries no record, only its location and reason.
    if (row.rejection.empty()) row.record = std::move(record);
    // A handler that returns false ends the import early. That counts as success, and neither the
    // final progress call nor the check of the file's remainder takes place.
    if (!rows(std::move(row))) return true;
  }
  if (std::string why = r.finishError(); !why.empty()) {
    *error = why;
    return false;
  }
  // Reports completion even for files with fewer than 5000 nodes, which never reach the periodic
  // call.
  if (progress) progress(totalBytes, totalBytes);
  return true;
}
