/*
 * Writes small OpenStreetMap files, reads them through NVXOSMWaysReader and checks the ways,
 * multipolygons, counts and errors that come out. The reader hands its results to callbacks, so
 * read gathers them with the report and the error in one ReadResult, and readText first puts
 * inline XML into a temporary file. The numbers expected of the inline files follow from the ids
 * written in them, while the last test reads a larger fixture from the source tree.
 */
#include <gtest/gtest.h>

#include "sdk/places/NVXOSMWaysReader.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// What one read leaves behind: the handler fills the ways, and the reader fills the report and the
// error through pointers.
struct ReadResult {
  bool ok = false;
  std::vector<NVXOSMWay> ways;
  NVXOSMWaysReport report;
  std::string error;
};

// Passes a handler for ways alone, so relations in the file yield nothing here. Each way arrives
// as an rvalue and is moved into the result.
ReadResult read(const std::string& path) {
  ReadResult result;
  result.ok = NVXOSMWaysReader::readFileWaysReportError(
      path, [&](NVXOSMWay&& way) { result.ways.push_back(std::move(way)); }, &result.report,
      &result.error);
  return result;
}

// The folder is a local that is destroyed only after the return value has been built, so it
// outlives the read.
ReadResult readText(const std::string& xml) {
  TemporaryFolder folder;
  return read(folder.write("map.osm", xml));
}

// Two of the four ways come through. Way 12 has only a building tag, which is not one the map
// draws by, and way 13 loses node 98 and keeps a single point, too few for a line.
TEST(OSMWaysReader, WaysComeWithTheirPointsAndTheTagsTheMapDrawsBy) {
  auto result = readText(R"(<?xml version="1.0"?>
    <osm version="0.6">
      <node id="1" lat="47.0" lon="8.0"/><node id="2" lat="47.1" lon="8.1"/>
      <node id="3" lat="47.2" lon="8.0"/>
      <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="1"/>
        <tag k="natural" v="water"/><tag k="name" v="See"/><tag k="wikidata" v="Q1"/></way>
      <way id="11"><nd ref="1"/><nd ref="99"/><nd ref="2"/><tag k="highway" v="primary"/></way>
      <way id="12"><nd ref="1"/><nd ref="2"/><tag k="building" v="yes"/></way>
      <way id="13"><nd ref="1"/><nd ref="98"/><tag k="railway" v="rail"/></way>
    </osm>)");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.ways.size(), 2u);
  const NVXOSMWay& lake = result.ways[0];
  EXPECT_EQ(lake.id, 10);
  EXPECT_TRUE(lake.closed);
  // Three distinct nodes give four points, because a closed way repeats its first node at the end.
  EXPECT_EQ(lake.points.size(), 4u);
  EXPECT_EQ(lake.tags.count("wikidata"), 0u) << "only the tags a map draws by are kept";
  EXPECT_EQ(lake.tags.at("name"), "See");
  const NVXOSMWay& road = result.ways[1];
  EXPECT_FALSE(road.closed);
  ASSERT_EQ(road.points.size(), 2u) << "the node the extract lacks is dropped";
  EXPECT_DOUBLE_EQ(road.points[1].latitude, 47.1);
  EXPECT_EQ(result.report.nodes, 3u);
  EXPECT_EQ(result.report.untaggedWays, 1u);
  // Node 99 in way 11 and node 98 in way 13 make two, so the count includes ways that are not
  // handed on.
  EXPECT_EQ(result.report.missingNodeRefs, 2u) << "the rail is left with one point: not handed on";
}

// A lake as a multipolygon: its shore in two untagged ways (the second drawn backwards), an
// island as a hole; a riverbank whose second member the extract lacks; a route and a
// multipolygon without drawn tags, which are not areas to draw.
TEST(OSMWaysReader, MultipolygonsComeWithTheirRingsJoinedFromTheirMembers) {
  TemporaryFolder folder;
  std::string path = folder.write("lake.osm", R"(<?xml version="1.0"?>
    <osm version="0.6">
      <node id="1" lat="47.0" lon="8.0"/><node id="2" lat="47.0" lon="8.2"/>
      <node id="3" lat="47.2" lon="8.2"/><node id="4" lat="47.2" lon="8.0"/>
      <node id="5" lat="47.05" lon="8.05"/><node id="6" lat="47.05" lon="8.1"/>
      <node id="7" lat="47.1" lon="8.1"/>
      <way id="20"><nd ref="1"/><nd ref="2"/><nd ref="3"/></way>
      <way id="21"><nd ref="1"/><nd ref="4"/><nd ref="3"/></way>
      <way id="22"><nd ref="5"/><nd ref="6"/><nd ref="7"/><nd ref="5"/></way>
      <way id="23"><nd ref="4"/><nd ref="5"/><tag k="highway" v="path"/></way>
      <relation id="30"><member type="way" ref="20" role="outer"/>
        <member type="way" ref="21" role="outer"/><member type="way" ref="22" role="inner"/>
        <member type="node" ref="1" role="label"/>
        <tag k="type" v="multipolygon"/><tag k="natural" v="water"/><tag k="name" v="See"/></relation>
      <relation id="31"><member type="way" ref="20" role="outer"/>
        <member type="way" ref="99" role="outer"/>
        <tag k="type" v="multipolygon"/><tag k="waterway" v="riverbank"/></relation>
      <relation id="32"><member type="way" ref="23"/><tag k="type" v="route"/>
        <tag k="natural" v="water"/></relation>
      <relation id="33"><member type="way" ref="22"/><tag k="type" v="multipolygon"/></relation>
    </osm>)");
  std::vector<NVXOSMWay> ways;
  std::vector<NVXOSMMultipolygon> areas;
  NVXOSMWaysReport report;
  std::string error;
  ASSERT_TRUE(NVXOSMWaysReader::readFileWaysMultipolygonsReportError(
      path, [&](NVXOSMWay&& way) { ways.push_back(std::move(way)); },
      [&](NVXOSMMultipolygon&& area) { areas.push_back(std::move(area)); }, &report, &error))
      << error;
  EXPECT_EQ(ways.size(), 1u) << "the members stay untagged ways; the path is handed on";
  ASSERT_EQ(areas.size(), 1u);
  const NVXOSMMultipolygon& lake = areas[0];
  EXPECT_EQ(lake.id, 30);
  EXPECT_EQ(lake.tags.at("name"), "See");
  ASSERT_EQ(lake.outers.size(), 1u);
  // Way 20 runs 1, 2, 3 and way 21 runs 1, 4, 3, so the second has to be turned round to go on
  // from node 3. The shared node is written once: 3 + 3 - 1 = 5 points.
  const auto& shore = lake.outers[0];
  ASSERT_EQ(shore.size(), 5u) << "1, 2, 3, then 4 and 1 from the member drawn backwards";
  EXPECT_EQ(shore.front(), shore.back());
  EXPECT_DOUBLE_EQ(shore[3].latitude, 47.2);
  EXPECT_DOUBLE_EQ(shore[3].longitude, 8.0);
  ASSERT_EQ(lake.inners.size(), 1u);
  EXPECT_EQ(lake.inners[0].size(), 4u);
  // Relation 30 alone counts: 31 has no closed ring, 32 is a route although it has a natural tag,
  // and 33 has no tag to draw by although its member is closed.
  EXPECT_EQ(report.multipolygons, 1u);
  EXPECT_EQ(report.missingMemberWays, 1u);
  EXPECT_EQ(report.unclosedRings, 1u) << "the riverbank's one member does not close";

  // Without a handler for them, relations are passed over.
  ReadResult plain = read(path);
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.report.multipolygons, 0u);
  EXPECT_EQ(plain.ways.size(), 1u);
}

TEST(OSMWaysReader, FilesThatAreNotOpenStreetMapFailWithTheReason) {
  // The osm element is left open, the gpx file is sound XML with the wrong root, and the last file
  // is empty. The expected text need only occur somewhere in the message.
  struct Case {
    const char* xml;
    const char* error;
  } cases[] = {
      {"<osm><node id='1' lat='1' lon='2'>", "not well formed"},
      {"<gpx><way id='1'/></gpx>", "not OpenStreetMap XML"},
      {"", "not well formed"},
  };
  for (const Case& c : cases) {
    auto result = readText(c.xml);
    EXPECT_FALSE(result.ok) << c.xml;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << c.xml << ": " << result.error;
  }
  EXPECT_FALSE(read("/nonexistent/map.osm").ok);
}

// The renderer's fixture, read as a user's extract is.
TEST(OSMWaysReader, TheZurichFixtureHasItsRiversStreetsAndLake) {
  auto result = read(std::string(NVX_SOURCE_DIR) + "/tests/render/fixtures/zurich-centre.osm");
  ASSERT_TRUE(result.ok) << result.error;
  std::size_t rivers = 0, streets = 0, water = 0;
  for (const auto& way : result.ways) {
    // The count comes first because at throws when the tag is missing; each condition adds 0 or 1.
    rivers += way.tags.count("waterway") && way.tags.at("waterway") == "river";
    streets += way.tags.count("highway");
    water += way.closed && way.tags.count("natural");
  }
  EXPECT_EQ(rivers, 4u) << "the Limmat and the Sihl in three parts";
  EXPECT_GE(streets, 15u);
  EXPECT_EQ(water, 1u);
  EXPECT_EQ(result.report.missingNodeRefs, 0u);
}

}  // namespace
