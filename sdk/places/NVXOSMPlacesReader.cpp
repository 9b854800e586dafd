#include "sdk/places/NVXOSMPlacesReader.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <map>
#include <memory>

#include "sdk/places/NVXPlaceCategories.h"

const char* const NVXOSMPlacesReader::kOpenStreetMapAttribution =
    "Map data &copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap "
    "contributors</a>, licensed under the <a "
    "href=\"https://opendatacommons.org/licenses/odbl/1-0/\">Open Database License</a>";

namespace {

constexpr std::size_t kProgressEveryNodes = 5000;

using TagMap = std::map<std::string, std::string>;

struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

std::string attribute(xmlTextReader* reader, const char* name) {
  xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool isNamed(xmlTextReader* reader, const char* name) {
  return xmlStrEqual(xmlTextReaderConstLocalName(reader), reinterpret_cast<const xmlChar*>(name));
}

std::string tag(const TagMap& tags, const char* key) {
  auto found = tags.find(key);
  return found == tags.end() ? std::string() : std::string(NVXTrimmedText(found->second));
}

// "Street 12, 8001 City" from the parts there are.
std::string addressFromTags(const TagMap& tags) {
  std::string street = tag(tags, "addr:street");
  if (street.empty()) street = tag(tags, "addr:place");
  std::string number = tag(tags, "addr:housenumber");
  std::string line1 = street.empty() ? number : number.empty() ? street : street + " " + number;
  std::string postcode = tag(tags, "addr:postcode");
  std::string city = tag(tags, "addr:city");
  std::string line2 = postcode.empty() ? city : city.empty() ? postcode : postcode + " " + city;
  if (line1.empty()) return line2;
  return line2.empty() ? line1 : line1 + ", " + line2;
}

struct ErrorCapture {
  std::string message;
  int line = 0;
};

void captureError(void* context, xmlErrorPtr error) {
  auto* capture = static_cast<ErrorCapture*>(context);
  if (!capture->message.empty() || !error || error->level < XML_ERR_ERROR) return;
  capture->message = error->message ? error->message : "malformed XML";
  while (!capture->message.empty() && capture->message.back() == '\n')
    capture->message.pop_back();
  capture->line = error->line;
}

}  // namespace

bool NVXOSMPlacesReader::readFileSizeOptionsRowsProgressSkippedError(
    const std::string& path, uint64_t totalBytes, const NVXUserPlacesImportOptions& options,
    const NVXUserPlacesRowHandler& rows, const NVXUserPlacesProgressHandler& progress,
    std::size_t* skipped, std::string* error) {
  // No network, no DTD, no entity expansion: the file is data, not instructions.
  std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForFile(
      path.c_str(), nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
  if (!reader) {
    *error = "cannot read the file";
    return false;
  }
  ErrorCapture capture;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), captureError, &capture);

  std::size_t nodes = 0;
  bool sawOSM = false;
  int status;
  while ((status = xmlTextReaderRead(reader.get())) == 1) {
    if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT) continue;
    if (xmlTextReaderDepth(reader.get()) == 0) {
      if (!isNamed(reader.get(), "osm")) {
        *error = "the file is not OpenStreetMap XML (its root element is not <osm>)";
        return false;
      }
      sawOSM = true;
      continue;
    }
    if (!isNamed(reader.get(), "node") || xmlTextReaderDepth(reader.get()) != 1) continue;

    std::string id = attribute(reader.get(), "id");
    std::string latitude = attribute(reader.get(), "lat");
    std::string longitude = attribute(reader.get(), "lon");
    TagMap tags;
    if (!xmlTextReaderIsEmptyElement(reader.get())) {
      // The node's children: its <tag k="..." v="..."/> elements, up to the end of the node.
      while ((status = xmlTextReaderRead(reader.get())) == 1) {
        int type = xmlTextReaderNodeType(reader.get());
        if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(reader.get()) == 1) break;
        if (type == XML_READER_TYPE_ELEMENT && isNamed(reader.get(), "tag"))
          tags[attribute(reader.get(), "k")] = attribute(reader.get(), "v");
      }
      if (status != 1) break;
    }
    ++nodes;
    if (progress && nodes % kProgressEveryNodes == 0)
      progress(static_cast<uint64_t>(std::max(0L, xmlTextReaderByteConsumed(reader.get()))),
               totalBytes);

    std::string category = NVXPlaceCategoryForOSMTags(tags);
    if (category.empty()) {
      ++*skipped;
      continue;
    }
    NVXUserPlacesRow row;
    row.location = "node " + (id.empty() ? "without id" : id);
    NVXPlaceRecord record;
    record.name = tag(tags, "name");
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
      record.htmlAttributions = options.htmlAttributions.empty()
                                    ? std::vector<std::string>{kOpenStreetMapAttribution}
                                    : options.htmlAttributions;
      row.rejection = NVXPlaceRecordValidationError(record);
    }
    if (row.rejection.empty()) row.record = std::move(record);
    if (!rows(std::move(row))) return true;
  }
  if (status != 0 || !capture.message.empty()) {
    *error = "the XML is not well formed" +
             (capture.line ? " at line " + std::to_string(capture.line) : std::string()) +
             (capture.message.empty() ? std::string() : ": " + capture.message);
    return false;
  }
  if (!sawOSM) {
    *error = "the file is not OpenStreetMap XML (no <osm> element)";
    return false;
  }
  if (progress) progress(totalBytes, totalBytes);
  return true;
}
