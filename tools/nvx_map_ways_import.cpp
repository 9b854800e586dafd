// Turns a user's OpenStreetMap extract into the streets, railways and water the map draws.
//
//   nvx_map_ways_import [--output <file>] <file.osm>...
//       Reads the ways of each OSM XML file (highway, railway, waterway, natural=water) and its
//       multipolygons of water (lakes and riverbanks with their islands), and writes them, by
//       class, into one compact file: by default the one the renderer reads (NVX_MAP_WAYS,
//       else .data/map-ways.nvxways). Exits 1 when a file cannot be read; then nothing is
//       written.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "render/NVXMapWays.h"
#include "sdk/places/NVXOSMWaysReader.h"

namespace {

int usage() {
  std::fputs("usage: nvx_map_ways_import [--output <file>] <file.osm>...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output = NVXMapWays::defaultWaysPath();
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (argument.starts_with("--")) {
      return usage();
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty() || output.empty()) return usage();

  std::vector<NVXMapWay> ways;
  std::size_t skipped = 0;
  for (const auto& file : files) {
    NVXOSMWaysReport report;
    std::string error;
    std::size_t areas = 0;
    bool read = NVXOSMWaysReader::readFileWaysMultipolygonsReportError(
        file,
        [&](NVXOSMWay&& way) {
          auto wayClass = NVXMapWays::classForTags(way.tags, way.closed);
          if (!wayClass) {
            ++skipped;
            return;
          }
          ways.push_back({*wayClass, std::move(way.points)});
        },
        [&](NVXOSMMultipolygon&& area) {
          auto rings = NVXMapWays::waysForArea(area.tags, std::move(area.outers),
                                               std::move(area.inners));
          areas += !rings.empty();
          ways.insert(ways.end(), std::make_move_iterator(rings.begin()),
                      std::make_move_iterator(rings.end()));
        },
        &report, &error);
    if (!read) {
      std::fprintf(stderr, "nvx_map_ways_import: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    std::printf("%s: %zu nodes, %zu ways with drawn tags, %zu references to missing nodes\n",
                file.c_str(), report.nodes, report.ways, report.missingNodeRefs);
    std::printf("%s: %zu multipolygons, %zu of water; %zu member ways missing, %zu not closing\n",
                file.c_str(), report.multipolygons, areas, report.missingMemberWays,
                report.unclosedRings);
  }
  if (std::string error = NVXMapWays::writeWaysToFile(ways, output); !error.empty()) {
    std::fprintf(stderr, "nvx_map_ways_import: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu ways drawn, %zu not drawn (tunnels, areas, other kinds)\n", output.c_str(),
              ways.size(), skipped);
  return 0;
}
