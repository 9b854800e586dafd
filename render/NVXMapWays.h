#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"
#include "render/NVXChunkedPolyline.h"

// What a way of a user's map is drawn as, bottom to top.
enum class NVXMapWayClass : uint8_t {
  WaterArea,  // natural=water, waterway=riverbank: filled
  River,      // waterway=river
  Stream,     // waterway=canal, stream, ditch, drain
  Path,       // footway, path, cycleway, steps, track, bridleway
  MinorRoad,  // service, living_street, pedestrian
  Road,       // tertiary, residential, unclassified, road
  MainRoad,   // primary, secondary (and their links)
  Motorway,   // motorway, trunk (and their links)
  Tram,       // railway=tram, light_rail
  Railway,    // railway=rail, narrow_gauge
};
inline constexpr std::size_t kNVXMapWayClassCount = 10;

// A way as drawn: its class and its points (closed rings for areas). A hole is a ring cut out
// of the areas of its class (an island in a lake): areas are filled by winding, each outer ring
// turned one way and each hole the other, so overlapping areas add up and only holes take
// away.
struct NVXMapWay {
  NVXMapWayClass wayClass;
  std::vector<CLLocationCoordinate2D> points;
  bool hole = false;
};

// A user's own streets, railways and water, read from OpenStreetMap ways (tools/
// nvx_map_ways_import turns an OSM XML file into the compact file read here), by class, in unit
// world coordinates. Immutable; shared by the frames and the tile worker.
class NVXMapWays final : public NSObject {
 public:
  // The class of a way with these tags, or nullopt for a way the map does not draw (other
  // tags, tunnels, underground and disused lines, an area that is not water).
  static std::optional<NVXMapWayClass> classForTags(const std::map<std::string, std::string>& tags,
                                                    bool closed);
  // The lowest zoom level a class is drawn at.
  static int minimumZoomForClass(NVXMapWayClass wayClass);
  // The ways an area made of rings is drawn as (an OpenStreetMap multipolygon): its outer
  // rings and its holes, when its tags make it water; none otherwise.
  static std::vector<NVXMapWay> waysForArea(
      const std::map<std::string, std::string>& tags,
      std::vector<std::vector<CLLocationCoordinate2D>> outers,
      std::vector<std::vector<CLLocationCoordinate2D>> inners);

  static std::shared_ptr<NVXMapWays> waysWithList(const std::vector<NVXMapWay>& ways);

  // Writes the ways as a compact file (little-endian; coordinates in 1e-7 degrees, as OSM
  // stores them; a hole's class byte has its top bit set). Empty on success, else why not.
  static std::string writeWaysToFile(const std::vector<NVXMapWay>& ways, const std::string& path);
  // nullptr and *error for a file that is missing, truncated, or not such a file.
  static std::shared_ptr<NVXMapWays> waysWithContentsOfFileError(const std::string& path,
                                                                 std::string* error);
  // The file named by NVX_MAP_WAYS when set and not empty, else .data/map-ways.nvxways in the
  // source tree; nullptr (and one log line when the file exists but cannot be read) when none.
  static std::shared_ptr<NVXMapWays> defaultWays();
  static std::string defaultWaysPath();

  const std::vector<NVXChunkedPolyline>& waysOfClass(NVXMapWayClass wayClass) const {
    return classes_[static_cast<std::size_t>(wayClass)];
  }
  std::size_t count() const { return count_; }
  // The unit-world bounds of every way; CGRectNull for none.
  CGRect bounds() const { return bounds_; }

 private:
  NVXMapWays() = default;
  std::array<std::vector<NVXChunkedPolyline>, kNVXMapWayClassCount> classes_;
  std::size_t count_ = 0;
  CGRect bounds_ = CGRectNull;
};
