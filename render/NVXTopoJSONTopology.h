#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

extern const std::string kNVXTopoJSONErrorDomain;

enum NVXTopoJSONErrorCode : int64_t {
  NVXTopoJSONErrorInvalidJSON = 1,      // the text is not JSON
  NVXTopoJSONErrorInvalidTopology = 2,  // JSON, but not a topology (wrong shape or arc index)
};

// A line of longitude-latitude positions.
using NVXTopoJSONLine = std::vector<CLLocationCoordinate2D>;

// One polygon: its outer ring first, then its holes. Rings are closed (last point = first).
struct NVXTopoJSONPolygon {
  std::vector<NVXTopoJSONLine> rings;
};

// A decoded TopoJSON topology: shared arcs (delta-decoded and de-quantized when the topology
// has a transform) and the named objects built from them. Only what a base map needs is kept:
// the polygons of an object and the arcs its geometries share (the borders between them).
// Point geometries are ignored. Immutable.
class NVXTopoJSONTopology final : public NSObject {
 public:
  // nullptr and, when `error` is not null, an error of kNVXTopoJSONErrorDomain whose failure
  // reason names the fault and where it is, for any text that is not a valid topology.
  static std::shared_ptr<NVXTopoJSONTopology> topologyWithJSONStringError(
      const std::string& json, std::shared_ptr<const NSError>* error);

  const std::vector<NVXTopoJSONLine>& arcs() const { return arcs_; }
  bool hasObject(const std::string& name) const;
  // The polygons of every Polygon and MultiPolygon in the object (collections flattened);
  // empty for an unknown object.
  std::vector<NVXTopoJSONPolygon> polygonsOfObject(const std::string& name) const;
  // The arcs that two different geometries of the object share, each once, in arc order: for
  // the countries of an atlas, the land borders without the coasts.
  std::vector<NVXTopoJSONLine> sharedArcsOfObject(const std::string& name) const;
  // The lines of every LineString and MultiLineString in the object, each stitched from its
  // arcs; empty for an unknown object.
  std::vector<NVXTopoJSONLine> linesOfObject(const std::string& name) const;

 private:
  // A geometry reduced to its rings of arc references (~i: arc i reversed).
  struct Geometry {
    std::vector<std::vector<std::vector<int64_t>>> polygons;
    std::vector<std::vector<int64_t>> lines;
  };
  struct Object {
    std::string name;
    std::vector<Geometry> geometries;
  };

  NVXTopoJSONTopology() = default;
  const Object* object(const std::string& name) const;
  NVXTopoJSONLine stitchRing(const std::vector<int64_t>& arcIndexes) const;

  std::vector<NVXTopoJSONLine> arcs_;
  std::vector<Object> objects_;
};
