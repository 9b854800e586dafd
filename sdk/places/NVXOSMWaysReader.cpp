#include "sdk/places/NVXOSMWaysReader.h"

#include <libxml/xmlreader.h>

#include <charconv>
#include <functional>
#include <memory>
#include <unordered_map>

#include "sdk/places/NVXUserPlacesImportTypes.h"

namespace {

struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The tags a base map draws by; the others are not kept.
bool isKeptKey(const std::string& key) {
  for (const char* kept : {"highway", "railway", "waterway", "natural", "landuse", "area",
                           "tunnel", "location", "name"}) {
    if (key == kept) return true;
  }
  return false;
}

bool isDrawnKey(const std::string& key) {
  return key == "highway" || key == "railway" || key == "waterway" || key == "natural" ||
         key == "landuse";
}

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

bool parseID(const std::string& text, int64_t* id) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *id);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Joins the members' node lists end to end, turning them where needed, into closed rings. The
// members of a chain that does not close are counted and dropped.
std::vector<std::vector<int64_t>> joinRings(std::vector<std::vector<int64_t>> pieces,
                                            std::size_t* unclosed) {
  std::vector<std::vector<int64_t>> rings;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t start = 0; start < pieces.size(); ++start) {
    if (used[start]) continue;
    used[start] = true;
    std::vector<int64_t> ring = std::move(pieces[start]);
    std::size_t members = 1;
    bool extended = true;
    while (ring.front() != ring.back() && extended) {
      extended = false;
      for (std::size_t k = start + 1; k < pieces.size() && !extended; ++k) {
        const std::vector<int64_t>& piece = pieces[k];
        if (used[k]) continue;
        if (piece.front() == ring.back()) {
          ring.insert(ring.end(), piece.begin() + 1, piece.end());
        } else if (piece.back() == ring.back()) {
          ring.insert(ring.end(), piece.rbegin() + 1, piece.rend());
        } else {
          continue;
        }
        used[k] = extended = true;
        ++members;
      }
    }
    if (ring.size() >= 4 && ring.front() == ring.back()) {
      rings.push_back(std::move(ring));
    } else {
      *unclosed += members;
    }
  }
  return rings;
}

// Calls back for each child element of the element the reader is on, up to its end; the
// reader's status after the last read (1 while the document goes on).
int forEachChildElement(xmlTextReader* r, const std::function<void()>& element) {
  if (xmlTextReaderIsEmptyElement(r)) return 1;
  int status;
  while ((status = xmlTextReaderRead(r)) == 1) {
    int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r) == 1) break;
    if (type == XML_READER_TYPE_ELEMENT) element();
  }
  return status;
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

bool NVXOSMWaysReader::readFileWaysReportError(const std::string& path, const WayHandler& ways,
                                               NVXOSMWaysReport* report, std::string* error) {
  return readFileWaysMultipolygonsReportError(path, ways, {}, report, error);
}

bool NVXOSMWaysReader::readFileWaysMultipolygonsReportError(
    const std::string& path, const WayHandler& ways, const MultipolygonHandler& multipolygons,
    NVXOSMWaysReport* report, std::string* error) {
  // No network, no DTD, no entity expansion: the file is data, not instructions.
  std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForFile(
      path.c_str(), nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
  if (!reader) {
    *error = "cannot read " + path;
    return false;
  }
  ErrorCapture capture;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), captureError, &capture);
  xmlTextReader* r = reader.get();

  std::unordered_map<int64_t, CLLocationCoordinate2D> nodes;
  // Every way's nodes, for the multipolygons that follow the ways.
  std::unordered_map<int64_t, std::vector<int64_t>> wayNodes;
  auto resolved = [&](const std::vector<int64_t>& refs) {
    std::vector<CLLocationCoordinate2D> points;
    points.reserve(refs.size());
    for (int64_t ref : refs) {
      auto found = nodes.find(ref);
      if (found == nodes.end()) {
        ++report->missingNodeRefs;
        continue;
      }
      points.push_back(found->second);
    }
    return points;
  };
  bool sawOSM = false;
  int status;
  while ((status = xmlTextReaderRead(r)) == 1) {
    if (xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT) continue;
    int depth = xmlTextReaderDepth(r);
    if (depth == 0) {
      if (!isNamed(r, "osm")) {
        *error = "the file is not OpenStreetMap XML (its root element is not <osm>)";
        return false;
      }
      sawOSM = true;
      continue;
    }
    if (depth != 1) continue;
    if (isNamed(r, "node")) {
      int64_t id;
      CLLocationCoordinate2D c;
      if (parseID(attribute(r, "id"), &id) && NVXParseDecimal(attribute(r, "lat"), &c.latitude) &&
          NVXParseDecimal(attribute(r, "lon"), &c.longitude) &&
          CLLocationCoordinate2DIsValid(c)) {
        nodes[id] = c;
        ++report->nodes;
      }
      continue;
    }
    if (isNamed(r, "relation")) {
      if (!multipolygons) continue;  // its members and tags lie deeper: passed over
      NVXOSMMultipolygon area;
      parseID(attribute(r, "id"), &area.id);
      std::string type;
      bool drawn = false;
      std::vector<std::vector<int64_t>> outerPieces, innerPieces;
      status = forEachChildElement(r, [&] {
        if (isNamed(r, "member")) {
          int64_t ref;
          if (attribute(r, "type") != "way" || !parseID(attribute(r, "ref"), &ref)) return;
          auto member = wayNodes.find(ref);
          if (member == wayNodes.end()) {
            ++report->missingMemberWays;
          } else if (member->second.size() >= 2) {
            (attribute(r, "role") == "inner" ? innerPieces : outerPieces).push_back(member->second);
          }
        } else if (isNamed(r, "tag")) {
          std::string key = attribute(r, "k");
          if (key == "type") type = attribute(r, "v");
          if (!isKeptKey(key)) return;
          drawn = drawn || isDrawnKey(key);
          area.tags[key] = attribute(r, "v");
        }
      });
      if (status != 1) break;
      if (type != "multipolygon" || !drawn) continue;
      for (auto [pieces, rings] : {std::pair{&outerPieces, &area.outers},
                                   std::pair{&innerPieces, &area.inners}}) {
        for (const auto& ring : joinRings(std::move(*pieces), &report->unclosedRings)) {
          std::vector<CLLocationCoordinate2D> points = resolved(ring);
          if (points.size() < 3) continue;
          if (points.front() != points.back()) points.push_back(points.front());
          rings->push_back(std::move(points));
        }
      }
      if (area.outers.empty()) continue;
      ++report->multipolygons;
      multipolygons(std::move(area));
      continue;
    }
    if (!isNamed(r, "way")) continue;

    NVXOSMWay way;
    parseID(attribute(r, "id"), &way.id);
    std::vector<int64_t> refs;
    bool drawn = false;
    // The way's <nd ref="..."/> and <tag k="..." v="..."/> children.
    status = forEachChildElement(r, [&] {
      if (isNamed(r, "nd")) {
        int64_t ref;
        if (parseID(attribute(r, "ref"), &ref)) refs.push_back(ref);
      } else if (isNamed(r, "tag")) {
        std::string key = attribute(r, "k");
        if (!isKeptKey(key)) return;
        drawn = drawn || isDrawnKey(key);
        way.tags[key] = attribute(r, "v");
      }
    });
    if (status != 1) break;
    if (multipolygons && way.id != 0) wayNodes[way.id] = refs;
    if (!drawn) {
      ++report->untaggedWays;
      continue;
    }
    way.closed = refs.size() >= 3 && refs.front() == refs.back();
    way.points = resolved(refs);
    if (way.points.size() < 2) continue;
    ++report->ways;
    ways(std::move(way));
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
  return true;
}
