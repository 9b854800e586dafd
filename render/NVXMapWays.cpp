/*
 * Sorts map ways into drawing classes by their tags, groups them per class for the tile painter,
 * and stores them in a compact binary file. An importer's tags go through classForTags, or through
 * waysForArea for areas built from several rings, and the resulting list is saved by
 * writeWaysToFile. On the way back, defaultWays finds the file, waysWithContentsOfFileError checks
 * and decodes it, and waysWithList projects the points to unit coordinates. The writer and the
 * reader share the magic, the degree scale, the hole bit and the byte order, so a change to one
 * needs the same change in the other.
 */
#include "render/NVXMapWays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/foundation/NSLog.h"
#include "sdk/maps/NVXMercator.h"

#ifndef NVX_DEFAULT_MAP_WAYS
#define NVX_DEFAULT_MAP_WAYS ".data/map-ways.nvxways"
#endif

namespace {

constexpr char kMagic[8] = {'N', 'V', 'X', 'W', 'A', 'Y', 'S', '1'};
// Degrees are stored as whole ten-millionths: 180 degrees becomes 1,800,000,000, which still fits
// a signed 32-bit integer (limit 2,147,483,647). A scale of 1e8 would overflow it.
constexpr double kUnitsPerDegree = 1e7;

using Tags = std::map<std::string, std::string>;

std::string value(const Tags& tags, const char* key) {
  auto found = tags.find(key);
  return found == tags.end() ? std::string() : found->second;
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> values) {
  for (const char* v : values) {
    if (text == v) return true;
  }
  return false;
}

// Low byte first whatever the machine's own order; getU32 reads it back the same way.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Top bit of a way's class byte, marking an inner ring; the class itself has the lower seven bits.
constexpr uint8_t kHoleBit = 0x80;

// Twice the area the ring encloses, positive when it turns clockwise on the screen.
double signedArea(const std::vector<CGPoint>& ring) {
  // The shoelace sum. With y pointing down, the square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1
  // + 0 = 2, and the reverse order gives -2.
  double area = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const CGPoint& a = ring[i];
    // The modulo joins the last point to the first; a ring that already repeats its first point
    // just adds a zero term.
    const CGPoint& b = ring[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

uint32_t getU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// The first match wins, so the order matters: water comes before streets, and streets before
// rails, so a tram track mapped on a residential street is classed as Road.
std::optional<NVXMapWayClass> NVXMapWays::classForTags(const Tags& tags, bool closed) {
  // Under the ground, out of use or not yet built: not on a base map.
  std::string tunnel = value(tags, "tunnel");
  if (!tunnel.empty() && tunnel != "no") return std::nullopt;
  if (value(tags, "location") == "underground") return std::nullopt;

  std::string natural = value(tags, "natural"), waterway = value(tags, "waterway");
  std::string landuse = value(tags, "landuse");
  if (closed && (natural == "water" || waterway == "riverbank" ||
                 isOneOf(landuse, {"reservoir", "basin"}))) {
    return NVXMapWayClass::WaterArea;
  }
  if (waterway == "river") return NVXMapWayClass::River;
  if (isOneOf(waterway, {"canal", "stream", "ditch", "drain"})) return NVXMapWayClass::Stream;

  std::string highway = value(tags, "highway");
  // A closed highway tagged as an area is a surface such as a square, not a line to stroke, so it
  // skips the street classes.
  if (!highway.empty() && !(closed && value(tags, "area") == "yes")) {
    if (isOneOf(highway, {"motorway", "motorway_link", "trunk", "trunk_link"}))
      return NVXMapWayClass::Motorway;
    if (isOneOf(highway, {"primary", "primary_link", "secondary", "secondary_link"}))
      return NVXMapWayClass::MainRoad;
    if (isOneOf(highway, {"tertiary", "tertiary_link", "residential", "unclassified", "road"}))
      return NVXMapWayClass::Road;
    if (isOneOf(highway, {"service", "living_street", "pedestrian"}))
      return NVXMapWayClass::MinorRoad;
    if (isOneOf(highway, {"footway", "path", "cycleway", "steps", "track", "bridleway"}))
      return NVXMapWayClass::Path;
  }
  std::string railway = value(tags, "railway");
  if (isOneOf(railway, {"rail", "narrow_gauge", "preserved"})) return NVXMapWayClass::Railway;
  if (isOneOf(railway, {"tram", "light_rail"})) return NVXMapWayClass::Tram;
  return std::nullopt;
}

// Below this zoom lineWidthForWayClass gives 0 and the painter strokes nothing; water areas have
// no line width, so the painter checks their zoom here directly.
int NVXMapWays::minimumZoomForClass(NVXMapWayClass wayClass) {
  switch (wayClass) {
    case NVXMapWayClass::WaterArea:
    case NVXMapWayClass::River:
    case NVXMapWayClass::Motorway:
      return 9;
    case NVXMapWayClass::MainRoad:
    case NVXMapWayClass::Railway:
      return 11;
    case NVXMapWayClass::Road:
    case NVXMapWayClass::Tram:
    case NVXMapWayClass::Stream:
      return 13;
    case NVXMapWayClass::MinorRoad:
      return 14;
    case NVXMapWayClass::Path:
      return 15;
  }
  return 15;
}

// The rings are taken as closed, and anything that isn't a water area gives an empty list. Inner
// rings are marked as holes so that waysWithList can turn them against the outer ones.
std::vector<NVXMapWay> NVXMapWays::waysForArea(
    const Tags& tags, std::vector<std::vector<CLLocationCoordinate2D>> outers,
    std::vector<std::vector<CLLocationCoordinate2D>> inners) {
  std::vector<NVXMapWay> ways;
  if (classForTags(tags, true) != NVXMapWayClass::WaterArea) return ways;
  for (auto& ring : outers)
    ways.push_back({NVXMapWayClass::WaterArea, std::move(ring), false});
  for (auto& ring : inners)
    ways.push_back({NVXMapWayClass::WaterArea, std::move(ring), true});
  return ways;
}

// Invalid coordinates are left out and their neighbours joined directly. A water ring is reversed
// when its turn disagrees with its role: an outer ring with area -2 is turned round, while a hole
// with -2 stays as it is.
std::shared_ptr<NVXMapWays> NVXMapWays::waysWithList(const std::vector<NVXMapWay>& ways) {
  std::shared_ptr<NVXMapWays> made(new NVXMapWays());
  for (const NVXMapWay& way : ways) {
    std::vector<CGPoint> points;
    points.reserve(way.points.size());
    for (const auto& coordinate : way.points) {
      if (CLLocationCoordinate2DIsValid(coordinate))
        points.push_back(NVXMercator::unitPointForCoordinate(coordinate));
    }
    // Skipped ways don't reach the bounds or the count, so the count can be lower than the list's
    // length.
    if (points.size() < 2 || static_cast<std::size_t>(way.wayClass) >= kNVXMapWayClassCount)
      continue;
    // Areas filled by winding: outer rings turn positively in unit coordinates (y down), holes
    // negatively, whichever way the file drew them.
    if (way.wayClass == NVXMapWayClass::WaterArea && (signedArea(points) < 0) != way.hole)
      std::reverse(points.begin(), points.end());
    NVXChunkedPolyline line(std::move(points));
    // The bounds must be read here, before the line is moved into its class list.
    made->bounds_ =
        CGRectIsNull(made->bounds_) ? line.bounds() : CGRectUnion(made->bounds_, line.bounds());
    made->classes_[static_cast<std::size_t>(way.wayClass)].push_back(std::move(line));
    ++made->count_;
  }
  return made;
}

// Returns an empty string on success, otherwise the reason. After the magic and the way count,
// each way takes 5 bytes plus 8 per point, so 29 bytes for three points.
std::string NVXMapWays::writeWaysToFile(const std::vector<NVXMapWay>& ways,
                                        const std::string& path) {
  std::string out(kMagic, sizeof kMagic);
  putU32(out, static_cast<uint32_t>(ways.size()));
  for (const NVXMapWay& way : ways) {
    out.push_back(static_cast<char>(static_cast<uint8_t>(way.wayClass) | (way.hole ? kHoleBit : 0)));
    putU32(out, static_cast<uint32_t>(way.points.size()));
    for (const auto& c : way.points) {
      // The signed step keeps southern and western values: -33.5 becomes -335000000, whose bits
      // the reader casts back to int32_t.
      putU32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(c.latitude * kUnitsPerDegree))));
      putU32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(c.longitude * kUnitsPerDegree))));
    }
  }
  // Written beside, then renamed: a reader never sees half a file.
  std::string partial = path + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot write " + partial;
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) return "cannot write " + partial;
  }
  std::error_code error;
  // The partial file sits in the same directory as its target, so the rename needn't cross file
  // systems.
  std::filesystem::rename(partial, path, error);
  if (error) return "cannot rename " + partial + " to " + path + ": " + error.message();
  return "";
}

// All or nothing: any defect gives nullptr and a message, never a partial map. The error pointer
// is written without a check, so it must not be null.
std::shared_ptr<NVXMapWays> NVXMapWays::waysWithContentsOfFileError(const std::string& path,
                                                                   std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path;
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  auto fail = [&](const std::string& why) -> std::shared_ptr<NVXMapWays> {
    *error = path + ": " + why;
    return nullptr;
  };
  // The length is tested first, so neither memcmp nor the count read below runs past a short file.
  if (bytes.size() < sizeof kMagic + 4 || std::memcmp(p, kMagic, sizeof kMagic) != 0)
    return fail("not a map ways file (written by nvx_map_ways_import)");
  p += sizeof kMagic;
  uint32_t count = getU32(p);
  p += 4;
  std::vector<NVXMapWay> ways;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 5) return fail("cut short at way " + std::to_string(i));
    uint8_t wayClass = p[0] & ~kHoleBit;
    bool hole = (p[0] & kHoleBit) != 0;
    uint32_t n = getU32(p + 1);
    p += 5;
    if (wayClass >= kNVXMapWayClassCount || (hole && wayClass != static_cast<uint8_t>(NVXMapWayClass::WaterArea)))
      return fail("way " + std::to_string(i) + " has an unknown class");
    // Multiplied in 64 bits, since 536,870,912 points times 8 would wrap to 0 in 32 bits. Being
    // ahead of the reserve, it also keeps a corrupt count from asking for a huge allocation.
    if (static_cast<uint64_t>(end - p) < uint64_t{n} * 8)
      return fail("cut short at way " + std::to_string(i));
    NVXMapWay way{static_cast<NVXMapWayClass>(wayClass), {}, hole};
    way.points.reserve(n);
    for (uint32_t k = 0; k < n; ++k, p += 8) {
      double latitude = static_cast<int32_t>(getU32(p)) / kUnitsPerDegree;
      double longitude = static_cast<int32_t>(getU32(p + 4)) / kUnitsPerDegree;
      // A stored integer can reach about 214.7 degrees, so the range still has to be checked.
      if (std::fabs(latitude) > 90 || std::fabs(longitude) > 180)
        return fail("way " + std::to_string(i) + " has a point off the globe");
      way.points.push_back({latitude, longitude});
    }
    ways.push_back(std::move(way));
  }
  if (p != end) return fail("has bytes after its last way");
  return waysWithList(ways);
}

std::string NVXMapWays::defaultWaysPath() {
  // A variable that is set but empty counts as unset.
  const char* fromEnvironment = std::getenv("NVX_MAP_WAYS");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return NVX_DEFAULT_MAP_WAYS;
}

std::shared_ptr<NVXMapWays> NVXMapWays::defaultWays() {
  std::string path = defaultWaysPath();
  std::error_code ignored;
  // Having no file is a normal state and isn't logged; a file that exists but can't be read is.
  // The error_code overload reports a failed lookup as not existing instead of throwing.
  if (!std::filesystem::exists(path, ignored)) return nullptr;
  std::string error;
  auto ways = waysWithContentsOfFileError(path, &error);
  if (!ways) NSLog("NVXMapWays: the map is drawn without the user's ways: " + error);
  return ways;
}
