/*
 * Parses small TopoJSON texts and compares the decoded arcs, rings and borders with coordinates
 * worked out by hand. One sample, kTwoCountries, feeds both the decoding test and the border test,
 * so a change to its arcs changes what both expect. Polygons and shared arcs are read from the
 * topology that a successful parse returns; a refused text gives null and describes the fault in
 * the error passed in.
 */
#include <gtest/gtest.h>

#include "render/NVXTopoJSONTopology.h"

namespace {

// Two countries side by side, sharing arc 0 along longitude 0; the land is their union.
// Quantized: positions are deltas, scaled by (0.5, 0.25) and moved by (-10, -20).
const char* kTwoCountries = R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.25], "translate": [-10, -20]},
  "objects": {
    "countries": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 1]], "properties": {"name": "West"}},
      {"type": "Polygon", "arcs": [[-1, 2]], "properties": {"name": "East"}},
      {"type": "Point", "coordinates": [1, 2]},
      {"type": null}
    ]},
    "land": {"type": "MultiPolygon", "arcs": [[[1, 2]]]}
  },
  "arcs": [
    [[20, 0], [0, 40]],
    [[20, 40], [-20, 0], [0, -40], [20, 0]],
    [[20, 0], [20, 0], [0, 40], [-20, 0]]
  ]
})";

using Line = NVXTopoJSONLine;

// Lets the tests write points as longitude, latitude, the order of a TopoJSON position, and swaps
// them into the latitude-first order of the decoded points.
Line line(std::initializer_list<std::pair<double, double>> lonLat) {
  Line out;
  for (auto [lon, lat] : lonLat)
    out.push_back({lat, lon});
  return out;
}

TEST(TopoJSONTopology, DecodesQuantizedArcsAndStitchesRingsFromThem) {
  std::shared_ptr<const NSError> error;
  auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(kTwoCountries, &error);
  ASSERT_NE(topology, nullptr) << (error ? error->description() : "");
  ASSERT_EQ(topology->arcs().size(), 3u);
  // The first position [20, 0] gives 20 * 0.5 - 10 = 0 and 0 * 0.25 - 20 = -20. The delta [0, 40]
  // leads on to [20, 40], hence 0 and -10. These fractions are exact in binary, so the points can
  // be compared for equality.
  EXPECT_EQ(topology->arcs()[0], line({{0, -20}, {0, -10}}));
  EXPECT_EQ(topology->arcs()[1], line({{0, -10}, {-10, -10}, {-10, -20}, {0, -20}}));

  auto countries = topology->polygonsOfObject("countries");
  ASSERT_EQ(countries.size(), 2u) << "the point and the null geometry add nothing";
  ASSERT_EQ(countries[0].rings.size(), 1u);
  // Arc 0 ends at (0, -10), where arc 1 begins, so the ring keeps that point once. It is closed:
  // its last point repeats its first, (0, -20).
  EXPECT_EQ(countries[0].rings[0], line({{0, -20}, {0, -10}, {-10, -10}, {-10, -20}, {0, -20}}));
  // ~0 is arc 0 backwards; the joint point appears once.
  EXPECT_EQ(countries[1].rings[0], line({{0, -10}, {0, -20}, {10, -20}, {10, -10}, {0, -10}}));

  auto land = topology->polygonsOfObject("land");
  ASSERT_EQ(land.size(), 1u);
  EXPECT_EQ(land[0].rings[0],
            line({{0, -10}, {-10, -10}, {-10, -20}, {0, -20}, {10, -20}, {10, -10}, {0, -10}}));
  EXPECT_TRUE(topology->polygonsOfObject("rivers").empty());
  EXPECT_FALSE(topology->hasObject("rivers"));
}

TEST(TopoJSONTopology, TheSharedArcsAreTheBordersAndNotTheCoasts) {
  auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(kTwoCountries, nullptr);
  ASSERT_NE(topology, nullptr);
  auto borders = topology->sharedArcsOfObject("countries");
  ASSERT_EQ(borders.size(), 1u);
  // West uses arc 0 as 0 and East as -1, which is ~0, so both directions must count as the same
  // arc. Arcs 1 and 2 belong to one country each and are left out.
  EXPECT_EQ(borders[0], topology->arcs()[0]);
  EXPECT_TRUE(topology->sharedArcsOfObject("land").empty()) << "one geometry shares nothing";
}

TEST(TopoJSONTopology, PlainPositionsWithoutATransformAreTakenAsTheyAre) {
  auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(
      R"({"type":"Topology","objects":{"l":{"type":"LineString","arcs":[0]}},
          "arcs":[[[8.5,47.25],[8.75,47.5]]]})",
      nullptr);
  ASSERT_NE(topology, nullptr);
  // Without a transform the second position is absolute; added up as a delta it would come to
  // 17.25, 94.75.
  EXPECT_EQ(topology->arcs()[0], line({{8.5, 47.25}, {8.75, 47.5}}));
}

TEST(TopoJSONTopology, BadInputIsRefusedWithTheFaultAndItsPlace) {
  struct Case {
    const char* json;
    NVXTopoJSONErrorCode code;
    const char* reason;
  };
  // The index -3 means arc 2 backwards, as ~(-3) is 2, and is out of range because that topology
  // has no arcs. The message quotes the index as written.
  const Case cases[] = {
      {"{not json", NVXTopoJSONErrorInvalidJSON, "not JSON"},
      {R"({"type":"FeatureCollection"})", NVXTopoJSONErrorInvalidTopology, "not \"Topology\""},
      {R"({"type":"Topology","objects":{}})", NVXTopoJSONErrorInvalidTopology, "missing \"arcs\""},
      {R"({"type":"Topology","objects":{},"arcs":[[[1]]]})", NVXTopoJSONErrorInvalidTopology,
       "arcs[0]: a position is not [x, y]"},
      {R"({"type":"Topology","objects":{"c":{"type":"GeometryCollection","geometries":[
           {"type":"Polygon","arcs":[[0]]},{"type":"Polygon","arcs":[[5]]}]}},"arcs":[[[0,0],[1,1]]]})",
       NVXTopoJSONErrorInvalidTopology, "objects.c.geometries[1]: arc index 5 out of range"},
      {R"({"type":"Topology","objects":{"c":{"type":"Polygon","arcs":[[-3]]}},"arcs":[]})",
       NVXTopoJSONErrorInvalidTopology, "arc index -3 out of range"},
      {R"({"type":"Topology","objects":{"c":{"type":"Circle"}},"arcs":[]})",
       NVXTopoJSONErrorInvalidTopology, "unknown geometry type \"Circle\""},
      {R"({"type":"Topology","transform":{"scale":[1],"translate":[0,0]},"objects":{},"arcs":[]})",
       NVXTopoJSONErrorInvalidTopology, "transform.scale: not two numbers"},
  };
  for (const Case& c : cases) {
    // A fresh error for each case, so that one left by the case before cannot pass for this one's.
    std::shared_ptr<const NSError> error;
    EXPECT_EQ(NVXTopoJSONTopology::topologyWithJSONStringError(c.json, &error), nullptr) << c.json;
    ASSERT_NE(error, nullptr) << c.json;
    EXPECT_EQ(error->domain(), kNVXTopoJSONErrorDomain);
    EXPECT_EQ(error->code(), c.code) << c.json;
    EXPECT_NE(error->localizedFailureReason().find(c.reason), std::string::npos)
        << error->localizedFailureReason();
  }
}

}  // namespace
