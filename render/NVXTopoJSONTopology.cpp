/*
 * Parses TopoJSON text into an immutable topology and answers queries about it by object name. The
 * arcs are decoded first, because every arc index in a geometry is checked against their number;
 * each named object is then flattened into geometries that hold arc indexes, not points. The
 * helpers throw at the first fault and the factory turns that into the caller's NSError, so a
 * half-built topology is not handed out. The queries rely on those checks: they index the arc
 * table without testing bounds, and join points only when asked.
 */
#include "render/NVXTopoJSONTopology.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

const std::string kNVXTopoJSONErrorDomain = "NVXTopoJSONErrorDomain";

namespace {

using nlohmann::json;

// Thrown inside the decoder only, with the place of the fault; turned into an NSError.
struct InvalidTopology {
  // The place, a colon and the fault, as in "arcs[3]: not a finite number"; it becomes the failure
  // reason of the NSError.
  std::string reason;
};

// Being [[noreturn]], it lets a caller go straight on after a failed check without making up a
// value to return.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw InvalidTopology{where + ": " + what};
}

// The reference points into the document, which must outlive it. A key present with a null value
// passes here and is left to the caller's own type check.
const json& member(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) fail(where, std::string("missing \"") + key + "\"");
  return *it;
}

double number(const json& value, const std::string& where) {
  if (!value.is_number()) fail(where, "not a number");
  double v = value.get<double>();
  if (!std::isfinite(v)) fail(where, "not a finite number");
  return v;
}

// The defaults leave coordinates as they are. The flag is kept apart from the numbers because a
// transform with scale 1 and translate 0 still means delta-encoded arcs.
struct Transform {
  bool quantized = false;
  double scale[2] = {1, 1};
  double translate[2] = {0, 0};
};

// A transform that is absent or null means plain coordinates; one that is present must be
// complete. Element 0 of each pair belongs to x (longitude), element 1 to y (latitude).
Transform readTransform(const json& topology) {
  Transform t;
  auto it = topology.find("transform");
  if (it == topology.end() || it->is_null()) return t;
  if (!it->is_object()) fail("transform", "not an object");
  const json& scale = member(*it, "scale", "transform");
  const json& translate = member(*it, "translate", "transform");
  if (!scale.is_array() || scale.size() != 2) fail("transform.scale", "not two numbers");
  if (!translate.is_array() || translate.size() != 2)
    fail("transform.translate", "not two numbers");
  for (int i = 0; i < 2; ++i) {
    t.scale[i] = number(scale[i], "transform.scale");
    t.translate[i] = number(translate[i], "transform.translate");
  }
  t.quantized = true;
  return t;
}

// Gives one line per arc of the file, empty ones included, so that an arc's index in the file
// stays its index in the result.
std::vector<NVXTopoJSONLine> readArcs(const json& topology, const Transform& transform) {
  const json& arcs = member(topology, "arcs", "topology");
  if (!arcs.is_array()) fail("arcs", "not an array");
  std::vector<NVXTopoJSONLine> out;
  out.reserve(arcs.size());
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const json& arc = arcs[i];
    std::string where = "arcs[" + std::to_string(i) + "]";
    if (!arc.is_array()) fail(where, "not an array of positions");
    NVXTopoJSONLine line;
    line.reserve(arc.size());
    // The running sums start from zero again for each arc: the first position of an arc is
    // absolute.
    double x = 0, y = 0;
    for (const json& position : arc) {
      // Values after the first two, such as an altitude, are allowed and ignored.
      if (!position.is_array() || position.size() < 2) fail(where, "a position is not [x, y]");
      double px = number(position[0], where), py = number(position[1], where);
      if (transform.quantized) {
        // Quantized arcs are delta-encoded: each position is the step from the one before.
        x += px;
        y += py;
        // The sums stay in quantized units and are scaled only on output. With scale 0.5 and
        // translate -10, x steps of 4 and 2 give sums 4 and 6, so longitudes -8 and -7. The order
        // is swapped too: the file has x first, the coordinate has latitude first.
        line.push_back({y * transform.scale[1] + transform.translate[1],
                        x * transform.scale[0] + transform.translate[0]});
      } else {
        line.push_back({py, px});
      }
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Keeps the signed indexes as they are, since the sign carries the direction that stitchRing needs
// later.
std::vector<int64_t> readArcList(const json& list, std::size_t arcCount, const std::string& where) {
  if (!list.is_array()) fail(where, "not an array of arc indexes");
  std::vector<int64_t> out;
  out.reserve(list.size());
  for (const json& index : list) {
    if (!index.is_number_integer()) fail(where, "an arc index is not an integer");
    int64_t i = index.get<int64_t>();
    // A negative index is the complement of the arc it reverses: -1 is arc 0 and -3 is arc 2. With
    // three arcs, -3 to 2 are valid, while -4 gives 3 and fails.
    int64_t arc = i < 0 ? ~i : i;
    if (arc >= static_cast<int64_t>(arcCount)) {
      fail(where, "arc index " + std::to_string(i) + " out of range");
    }
    out.push_back(i);
  }
  return out;
}

}  // namespace

std::shared_ptr<NVXTopoJSONTopology> NVXTopoJSONTopology::topologyWithJSONStringError(
    const std::string& text, std::shared_ptr<const NSError>* error) {
  // Ends every failing path of the factory: fills in the error if the caller wants one and yields
  // the null result. On success the error is left untouched.
  auto report = [&](NVXTopoJSONErrorCode code, const std::string& reason) {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(
          kNVXTopoJSONErrorDomain, code,
          {{NSLocalizedDescriptionKey, "The map data is not a valid TopoJSON topology."},
           {NSLocalizedFailureReasonErrorKey, reason}});
    }
    return nullptr;
  };
  // With exceptions turned off, a syntax error comes back as a discarded value instead of being
  // thrown.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) return report(NVXTopoJSONErrorInvalidJSON, "not JSON");

  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<NVXTopoJSONTopology> topology(new NVXTopoJSONTopology());
  try {
    if (!document.is_object()) fail("topology", "not an object");
    const json& type = member(document, "type", "topology");
    // A "type" that is not a string also compares unequal, so it needs no check of its own.
    if (type != "Topology") fail("type", "not \"Topology\"");
    Transform transform = readTransform(document);
    topology->arcs_ = readArcs(document, transform);
    std::size_t arcCount = topology->arcs_.size();

    const json& objects = member(document, "objects", "topology");
    if (!objects.is_object()) fail("objects", "not an object");
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      Object object;
      object.name = it.key();
      // Collections are flattened; a depth-first walk with the path for messages.
      std::vector<std::pair<const json*, std::string>> pending{
          {&it.value(), "objects." + it.key()}};
      // An explicit stack instead of recursion, so deeply nested collections do not use up the
      // call stack. Its pointers lead into the document, which is not changed during the walk.
      while (!pending.empty()) {
        // Plain variables, not a structured binding: lambdas below capture them.
        const json* geometry = pending.back().first;
        // The path has to be moved out before pop_back destroys the entry.
        std::string where = std::move(pending.back().second);
        pending.pop_back();
        if (!geometry->is_object()) fail(where, "not a geometry object");
        auto typeIt = geometry->find("type");
        if (typeIt == geometry->end() || typeIt->is_null()) continue;  // the null geometry
        if (!typeIt->is_string()) fail(where, "\"type\" is not a string");
        std::string kind = typeIt->get<std::string>();
        if (kind == "GeometryCollection") {
          const json& members = member(*geometry, "geometries", where);
          if (!members.is_array()) fail(where, "\"geometries\" is not an array");
          // Members are pushed last to first so that they are popped in file order: for [A, B], B
          // goes on first and A comes off first. The decrement inside the test lets the unsigned
          // counter reach 0 without wrapping.
          for (std::size_t i = members.size(); i-- > 0;) {
            pending.emplace_back(&members[i], where + ".geometries[" + std::to_string(i) + "]");
          }
          continue;
        }
        Geometry decoded;
        if (kind == "Polygon" || kind == "MultiPolygon") {
          const json& arcs = member(*geometry, "arcs", where);
          if (!arcs.is_array()) fail(where, "\"arcs\" is not an array");
          auto readPolygon = [&](const json& rings) {
            if (!rings.is_array()) fail(where, "a polygon is not an array of rings");
            std::vector<std::vector<int64_t>> polygon;
            for (const json& ring : rings)
              polygon.push_back(readArcList(ring, arcCount, where));
            decoded.polygons.push_back(std::move(polygon));
          };
          // All parts of a MultiPolygon go into one geometry, so an arc between two of its own
          // parts does not count as shared in sharedArcsOfObject.
          if (kind == "Polygon") {
            readPolygon(arcs);
          } else {
            for (const json& polygon : arcs)
              readPolygon(polygon);
          }
        } else if (kind == "LineString") {
          decoded.lines.push_back(readArcList(member(*geometry, "arcs", where), arcCount, where));
        } else if (kind == "MultiLineString") {
          const json& arcs = member(*geometry, "arcs", where);
          if (!arcs.is_array()) fail(where, "\"arcs\" is not an array");
          for (const json& line : arcs)
            decoded.lines.push_back(readArcList(line, arcCount, where));
        } else if (kind == "Point" || kind == "MultiPoint") {
          continue;
        } else {
          fail(where, "unknown geometry type \"" + kind + "\"");
        }
        object.geometries.push_back(std::move(decoded));
      }
      // An object whose geometries were all skipped is still recorded: hasObject finds it and the
      // queries return nothing for it.
      topology->objects_.push_back(std::move(object));
    }
  } catch (const InvalidTopology& invalid) {
    return report(NVXTopoJSONErrorInvalidTopology, invalid.reason);
  }
  return topology;
}

bool NVXTopoJSONTopology::hasObject(const std::string& name) const {
  return object(name) != nullptr;
}

// The pointer leads into objects_ and stays good as long as the topology, because the list does
// not change after parsing.
const NVXTopoJSONTopology::Object* NVXTopoJSONTopology::object(const std::string& name) const {
  for (const auto& candidate : objects_) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

// Serves rings and open lines alike. It adds no closing point: a ring is closed when its last arc
// ends where its first began.
NVXTopoJSONLine NVXTopoJSONTopology::stitchRing(const std::vector<int64_t>& arcIndexes) const {
  NVXTopoJSONLine ring;
  for (int64_t index : arcIndexes) {
    const NVXTopoJSONLine& arc = arcs_[index < 0 ? ~index : index];
    if (arc.empty()) continue;
    // Each arc starts where the previous one ended: that point is not repeated.
    std::size_t skip = ring.empty() ? 0 : 1;
    // If arc 0 is P, Q, R and arc 1 is S, R, the list 0, -2 gives P, Q, R, S: arc 1 is read
    // backwards and its leading R is dropped.
    if (index >= 0) {
      ring.insert(ring.end(), arc.begin() + std::min(skip, arc.size()), arc.end());
    } else {
      ring.insert(ring.end(), arc.rbegin() + std::min(skip, arc.size()), arc.rend());
    }
  }
  return ring;
}

std::vector<NVXTopoJSONPolygon> NVXTopoJSONTopology::polygonsOfObject(
    const std::string& name) const {
  std::vector<NVXTopoJSONPolygon> out;
  const Object* found = object(name);
  if (!found) return out;
  for (const auto& geometry : found->geometries) {
    for (const auto& polygon : geometry.polygons) {
      NVXTopoJSONPolygon decoded;
      for (const auto& ring : polygon) {
        NVXTopoJSONLine points = stitchRing(ring);
        // Fewer than three points enclose no area, so such a ring is left out.
        if (points.size() >= 3) decoded.rings.push_back(std::move(points));
      }
      if (!decoded.rings.empty()) out.push_back(std::move(decoded));
    }
  }
  return out;
}

std::vector<NVXTopoJSONLine> NVXTopoJSONTopology::sharedArcsOfObject(
    const std::string& name) const {
  std::vector<NVXTopoJSONLine> out;
  const Object* found = object(name);
  if (!found) return out;
  // For each arc: the first geometry that used it, and whether a different one did too.
  constexpr std::size_t kUnused = static_cast<std::size_t>(-1);
  std::vector<std::size_t> firstUser(arcs_.size(), kUnused);
  std::vector<bool> shared(arcs_.size(), false);
  for (std::size_t g = 0; g < found->geometries.size(); ++g) {
    // The direction is dropped before counting, since two neighbours usually run along their
    // common border in opposite directions.
    auto note = [&](int64_t index) {
      std::size_t arc = static_cast<std::size_t>(index < 0 ? ~index : index);
      // An arc used twice by geometry 2 keeps 2 as its first user and is not shared; a later use
      // by geometry 5 marks it.
      if (firstUser[arc] == kUnused) {
        firstUser[arc] = g;
      } else if (firstUser[arc] != g) {
        shared[arc] = true;
      }
    };
    const Geometry& geometry = found->geometries[g];
    for (const auto& polygon : geometry.polygons) {
      for (const auto& ring : polygon) {
        for (int64_t index : ring)
          note(index);
      }
    }
    // Lines count as users too, so a line geometry that runs along a polygon's edge makes that arc
    // shared.
    for (const auto& line : geometry.lines) {
      for (int64_t index : line)
        note(index);
    }
  }
  for (std::size_t arc = 0; arc < arcs_.size(); ++arc) {
    if (shared[arc] && arcs_[arc].size() >= 2) out.push_back(arcs_[arc]);
  }
  return out;
}

std::vector<NVXTopoJSONLine> NVXTopoJSONTopology::linesOfObject(const std::string& name) const {
  std::vector<NVXTopoJSONLine> out;
  const Object* found = object(name);
  if (!found) return out;
  for (const auto& geometry : found->geometries) {
    for (const auto& line : geometry.lines) {
      NVXTopoJSONLine points = stitchRing(line);
      if (points.size() >= 2) out.push_back(std::move(points));
    }
  }
  return out;
}
