#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"

// A way of an OpenStreetMap file with its points resolved: the tags a base map draws by
// (highway, railway, waterway, natural, landuse, area, tunnel, location, name) and the
// coordinates of its nodes in order. `closed` when the first and last node are the same.
struct NVXOSMWay {
  int64_t id = 0;
  std::map<std::string, std::string> tags;
  std::vector<CLLocationCoordinate2D> points;
  bool closed = false;
};

// A multipolygon relation of an OpenStreetMap file (type=multipolygon) with its area's rings
// put together from its member ways, joined end to end at shared nodes: the outer rings (role
// "outer" or none) and the holes (role "inner"), each closed (its first point again at its
// end). The tags are those kept for ways.
struct NVXOSMMultipolygon {
  int64_t id = 0;
  std::map<std::string, std::string> tags;
  std::vector<std::vector<CLLocationCoordinate2D>> outers;
  std::vector<std::vector<CLLocationCoordinate2D>> inners;
};

struct NVXOSMWaysReport {
  std::size_t nodes = 0;
  std::size_t ways = 0;             // handed to the handler
  std::size_t untaggedWays = 0;     // without any of the tags above: not handed on
  std::size_t missingNodeRefs = 0;  // references to nodes the file does not hold (dropped)
  std::size_t multipolygons = 0;    // handed to the handler, with at least one outer ring
  std::size_t missingMemberWays = 0;  // members the file does not hold (an extract's edge)
  std::size_t unclosedRings = 0;      // member ways that did not join into a ring: dropped
};

// Reads the ways of an OpenStreetMap XML file (.osm) as a stream with libxml2's reader: the
// nodes' coordinates are kept in memory, each way is handed on once its end is
// read. No DTD or external entity is ever loaded. References to nodes the file does not hold
// (an extract cut at its edge) are dropped from their way; a way left with fewer than two
// points is not handed on. XML that is not well formed, or whose root is not <osm>, fails the
// whole file with *error saying where.
//
// With a multipolygon handler, the node lists of all ways (untagged ones too, as the members of
// an area often are) are kept until the relations are read. A multipolygon without any of the
// tags a map draws by is not handed on; nor is one left without an outer ring, where members
// are missing or do not meet.
class NVXOSMWaysReader {
 public:
  using WayHandler = std::function<void(NVXOSMWay&&)>;
  using MultipolygonHandler = std::function<void(NVXOSMMultipolygon&&)>;

  static bool readFileWaysReportError(const std::string& path, const WayHandler& ways,
                                      NVXOSMWaysReport* report, std::string* error);
  static bool readFileWaysMultipolygonsReportError(const std::string& path,
                                                   const WayHandler& ways,
                                                   const MultipolygonHandler& multipolygons,
                                                   NVXOSMWaysReport* report, std::string* error);

  NVXOSMWaysReader() = delete;
};
