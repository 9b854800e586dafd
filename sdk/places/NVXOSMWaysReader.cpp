/*
 * Reads an OpenStreetMap XML file in one pass and hands drawable ways, and on request multipolygon
 * areas, to the caller's handlers. Node coordinates are kept by ID so that ways can be resolved,
 * and way node lists are kept so that relations can be joined into rings. Each lookup sees only
 * what came earlier in the file, so nodes must precede ways and ways must precede relations;
 * anything else is counted as missing in the report. Memory therefore grows with the file.
 */
#include "sdk/places/NVXOSMWaysReader.h"

#include <charconv>
#include <functional>
#include <memory>
#include <unordered_map>

#include "sdk/places/NVXOSMXMLReader.h"
#include "sdk/places/NVXUserPlacesImportTypes.h"

namespace {

// The tags a base map draws by; the others are not kept.
bool isKeptKey(const std::string& key) {
  for (const char* kept : {"highway", "railway", "waterway", "natural", "landuse", "area",
                           "tunnel", "location", "name"}) {
    if (key == kept) return true;
  }
  return false;
}

// These keys make a feature worth drawing. The other kept keys, such as name or tunnel, only
// describe it, so a way with nothing but a name is not delivered.
bool isDrawnKey(const std::string& key) {
  return key == "highway" || key == "railway" || key == "waterway" || key == "natural" ||
         key == "landuse";
}

bool parseID(const std::string& text, int64_t* id) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *id);
  // The whole text must be a number: "12a" stops before the end and is refused.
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
    // Each piece must hold at least one node, since front() and back() are read unchecked; the
    // caller passes only pieces of two or more.
    std::vector<int64_t> ring = std::move(pieces[start]);
    std::size_t members = 1;
    bool extended = true;
    // Grows the ring at its end until it closes or no piece fits. From 1,2,3 with 5,4,3 and 5,1,
    // the second is turned to give 1,2,3,4,5 and the third closes it as 1,2,3,4,5,1.
    while (ring.front() != ring.back() && extended) {
      extended = false;
      // Pieces before start are all used by now, so the search need not look back.
      for (std::size_t k = start + 1; k < pieces.size() && !extended; ++k) {
        const std::vector<int64_t>& piece = pieces[k];
        if (used[k]) continue;
        if (piece.front() == ring.back()) {
          // Skips the piece's first node, which the ring already ends with.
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
    // The smallest ring is a triangle: three nodes and the first one again. A shorter closed chain
    // such as 1,2,1 is dropped and counted with the unclosed ones.
    if (ring.size() >= 4 && ring.front() == ring.back()) {
      rings.push_back(std::move(ring));
    } else {
      *unclosed += members;
    }
  }
  return rings;
}

}  // namespace

bool NVXOSMWaysReader::readFileWaysReportError(const std::string& path, const WayHandler& ways,
                                               NVXOSMWaysReport* report, std::string* error) {
  // The empty multipolygon handler makes the reader pass over relations and keep no way node
  // lists.
  return readFileWaysMultipolygonsReportError(path, ways, {}, report, error);
}

bool NVXOSMWaysReader::readFileWaysMultipolygonsReportError(
    const std::string& path, const WayHandler& ways, const MultipolygonHandler& multipolygons,
    NVXOSMWaysReport* report, std::string* error) {
  std::unique_ptr<NVXOSMXMLReader> reader = NVXOSMXMLReader::openFile(path);
  if (!reader) {
    *error = "cannot read " + path;
    return false;
  }
  NVXOSMXMLReader& r = *reader;

  std::unordered_map<int64_t, CLLocationCoordinate2D> nodes;
  // Every way's nodes, for the multipolygons that follow the ways.
  std::unordered_map<int64_t, std::vector<int64_t>> wayNodes;
  auto resolved = [&](const std::vector<int64_t>& refs) {
    std::vector<CLLocationCoordinate2D> points;
    points.reserve(refs.size());
    for (int64_t ref : refs) {
      auto found = nodes.find(ref);
      if (found == nodes.end()) {
        // The point is left out and the line joins its neighbours. The count is of references, so
        // one missing node used by two ways adds two.
        ++report->missingNodeRefs;
        continue;
      }
      points.push_back(found->second);
    }
    return points;
  };
  while (r.nextTopLevelElement()) {
    if (r.isNamed("node")) {
      int64_t id;
      CLLocationCoordinate2D c;
      if (parseID(r.attribute("id"), &id) && NVXParseDecimal(r.attribute("lat"), &c.latitude) &&
          NVXParseDecimal(r.attribute("lon"), &c.longitude) &&
          CLLocationCoordinate2DIsValid(c)) {
        nodes[id] = c;
        ++report->nodes;
      }
      continue;
    }
    if (r.isNamed("relation")) {
      if (!multipolygons) continue;  // its members and tags lie deeper: passed over
      NVXOSMMultipolygon area;
      parseID(r.attribute("id"), &area.id);
      std::string type;
      bool drawn = false;
      std::vector<std::vector<int64_t>> outerPieces, innerPieces;
      bool complete = r.forEachChildElement([&] {
        if (r.isNamed("member")) {
          int64_t ref;
          if (r.attribute("type") != "way" || !parseID(r.attribute("ref"), &ref)) return;
          auto member = wayNodes.find(ref);
          if (member == wayNodes.end()) {
            ++report->missingMemberWays;
          } else if (member->second.size() >= 2) {
            (r.attribute("role") == "inner" ? innerPieces : outerPieces).push_back(member->second);
          }
        } else if (r.isNamed("tag")) {
          std::string key = r.attribute("k");
          // Must come before the kept-key test, which would discard "type".
          if (key == "type") type = r.attribute("v");
          if (!isKeptKey(key)) return;
          drawn = drawn || isDrawnKey(key);
          area.tags[key] = r.attribute("v");
        }
      });
      if (!complete) break;
      // Can be decided only here, since tags may follow the members. Missing member ways are
      // therefore counted for relations of other types too.
      if (type != "multipolygon" || !drawn) continue;
      for (auto [pieces, rings] : {std::pair{&outerPieces, &area.outers},
                                   std::pair{&innerPieces, &area.inners}}) {
        for (const auto& ring : joinRings(std::move(*pieces), &report->unclosedRings)) {
          std::vector<CLLocationCoordinate2D> points = resolved(ring);
          if (points.size() < 3) continue;
          // The shared end node may be missing: ring 1,2,3,4,1 without node 1 resolves to 2,3,4,
          // and node 2's point is added to close it again.
          if (points.front() != points.back()) points.push_back(points.front());
          rings->push_back(std::move(points));
        }
      }
      // Inner rings alone enclose nothing, so the area is not delivered or counted.
      if (area.outers.empty()) continue;
      ++report->multipolygons;
      multipolygons(std::move(area));
      continue;
    }
    if (!r.isNamed("way")) continue;

    NVXOSMWay way;
    parseID(r.attribute("id"), &way.id);
    std::vector<int64_t> refs;
    bool drawn = false;
    // The way's <nd ref="..."/> and <tag k="..." v="..."/> children.
    bool complete = r.forEachChildElement([&] {
      if (r.isNamed("nd")) {
        int64_t ref;
        if (parseID(r.attribute("ref"), &ref)) refs.push_back(ref);
      } else if (r.isNamed("tag")) {
        std::string key = r.attribute("k");
        if (!isKeptKey(key)) return;
        drawn = drawn || isDrawnKey(key);
        way.tags[key] = r.attribute("v");
      }
    });
    if (!complete) break;
    // Stored before the drawn test, because a way without tags of its own may be the edge of a
    // tagged multipolygon.
    if (multipolygons && way.id != 0) wayNodes[way.id] = refs;
    if (!drawn) {
      ++report->untaggedWays;
      continue;
    }
    // Judged by the references, not the resolved points, so a way stays closed even if its end
    // node is missing from the file.
    way.closed = refs.size() >= 3 && refs.front() == refs.back();
    way.points = resolved(refs);
    // Fewer than two points make no line; such a way is left out of the count.
    if (way.points.size() < 2) continue;
    ++report->ways;
    ways(std::move(way));
  }
  // Reached after a normal end and after a break on an incomplete element. On failure the handlers
  // have already received the earlier features.
  if (std::string why = r.finishError(); !why.empty()) {
    *error = why;
    return false;
  }
  return true;
}
