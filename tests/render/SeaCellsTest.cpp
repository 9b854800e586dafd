/*
 * Checks the path of fine sea shapes from a file to the drawn map. The first test cuts a small sea
 * into cells with the node script, loads the result, looks cells up by rectangle and reads the
 * coast back from rendered pixels. The second needs no node: SeaFile writes the format byte by
 * byte, and damaged copies show which errors refuse the whole file and which leave out one cell. A
 * change of format has to reach the script, the reader, SeaFile and the byte offsets used for the
 * damage together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "render/NVXSeaCells.h"
#include "sdk/maps/NVXMercator.h"
#include "tests/render/MapRenderTestCase.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// A sea off the island from 10.5 to 13.5 east and 40.5 to 42.5 north, with an island from
// 11.2 to 11.8 east and 41.2 to 41.8 north: twelve cells of one degree, one of them all sea.
constexpr const char* kSmallSea = R"({"type": "GeometryCollection", "geometries": [
  {"type": "MultiPolygon", "coordinates": [[
    [[10.5, 40.5], [13.5, 40.5], [13.5, 42.5], [10.5, 42.5], [10.5, 40.5]],
    [[11.2, 41.2], [11.2, 41.8], [11.8, 41.8], [11.8, 41.2], [11.2, 41.2]]]]}]})";

// The first corner is the north-west one, since y grows southwards. The degrees are half a side:
// 0.3 around 41.5 north, 12.5 east spans 41.2 to 41.8 and 12.2 to 12.8, inside a single cell.
CGRect unitRectAround(double latitude, double longitude, double degrees) {
  CGPoint a = NVXMercator::unitPointForCoordinate({latitude + degrees, longitude - degrees});
  CGPoint b = NVXMercator::unitPointForCoordinate({latitude - degrees, longitude + degrees});
  return CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y);
}

class SeaCells : public MapRenderTestCase {};

// What the set-up's script cuts, the renderer reads: the cells, and the coast they draw from
// the zoom of city maps on, where the atlas had open sea.
TEST_F(SeaCells, TheCellsTheSetUpCutsDrawTheCoastAtCityZooms) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no node to cut seas with";
  TemporaryFolder folder;
  std::string input = folder.write("sea.geo.json", kSmallSea);
  std::string output = folder.string() + "/sea.nvxseas";
  std::string command = "node '" + std::string(NVX_SOURCE_DIR) +
                        "/tools/render-data/derive-seas.js' '" + input + "' '" + output +
                        "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string error;
  auto seas = NVXSeaCells::seasWithContentsOfFileError(output, &error);
  ASSERT_NE(seas, nullptr) << error;
  // Columns 10 to 13 east times rows 40 to 42 north. Only cells 11 and 12 of row 41 lie wholly
  // inside the outline, and 11 holds the island, which leaves one all sea.
  EXPECT_EQ(seas->cellCount(), 12u);
  auto open = seas->cellsMeetingRect(unitRectAround(41.5, 12.5, 0.3));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->allSea);
  auto withIsland = seas->cellsMeetingRect(unitRectAround(41.5, 11.5, 0.3));
  ASSERT_EQ(withIsland.size(), 1u);
  EXPECT_FALSE(withIsland[0]->allSea);
  EXPECT_EQ(withIsland[0]->rings.size(), 2u) << "the sea's part of the cell and the island";
  // The rectangle reaches from 38.3 to 40.7 north and from 10.8 to 13.2 east, so it touches row 40
  // in all four columns.
  EXPECT_EQ(seas->cellsMeetingRect(unitRectAround(39.5, 12, 1.2)).size(), 4u)
      << "the cells of the shore's row; none further south";

  auto topology = NVXTopoJSONTopology::topologyWithJSONStringError(kIslandTopology, nullptr);
  struct Spot {
    CLLocationCoordinate2D where;
    uint32_t atCityZoom;
    const char* what;
  } spots[] = {
      {{41.5, 11.5}, kLand, "the island"},
      {{41.5, 11.05}, kWater, "the sea round it"},
      {{41.9, 11.5}, kWater, "north of it"},
      {{40.45, 11.5}, kLand, "the shore south of the sea"},
  };
  for (float zoom : {8.0f, 7.0f}) {
    // All spots stay in view at the closer zoom: at zoom 8 a degree of latitude here is about 240
    // points, so the shore at 40.45 lies some 180 points below the centre, within the 200 of half
    // the map.
    showMap(400, 400, {41.2, 11.5}, zoom);
    // Has to follow showMap, which sets the island's data without seas.
    renderer.setBaseMapData(
        NVXBaseMapData::dataWithLayer(NVXBaseMapLayer::layerWithTopology(*topology), {}, seas));
    auto image = render(*window);
    for (const Spot& spot : spots) {
      CGPoint p = pointOf(spot.where);
      // Below city zooms the atlas draws: open sea this far from its island.
      uint32_t expected = zoom >= NVXBaseMapData::kFineCoastsMinimumZoom ? spot.atCityZoom : kWater;
      EXPECT_TRUE(near(pixel(image, p.x, p.y), expected)) << spot.what << " at zoom " << zoom;
    }
  }
}

// A file of one all-sea cell and one cell with a triangle of sea, written as the script does.
struct SeaFile {
  std::string bytes;
  // Least significant byte first: 360 becomes 68 01 00 00 in hex.
  static void u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  // Seven bits a byte, lowest first, the top bit set while more follow: 200000 becomes c0 9a 0c in
  // hex.
  static void varint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
      out.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<char>(v));
  }
  // Folds the sign into the lowest bit so that small negative steps stay short: 0, -1, 1 become 0,
  // 1, 2.
  static uint64_t zigzag(int64_t v) { return v >= 0 ? 2 * v : -2 * v - 1; }

  // The triangle's points in 1e-5 degrees from the cell's corner.
  explicit SeaFile(std::vector<std::pair<int64_t, int64_t>> triangle = {
                       {0, 0}, {100000, 0}, {0, 100000}}) {
    std::string rings;
    u32(rings, 1);
    varint(rings, triangle.size());
    // Each point is written as its step from the one before, the first from the corner; the
    // default triangle's last step is -100000, 100000.
    int64_t x = 0, y = 0;
    for (auto [px, py] : triangle) {
      varint(rings, zigzag(px - x));
      varint(rings, zigzag(py - y));
      x = px;
      y = py;
    }
    bytes = "NVXSEAS1";
    u32(bytes, 360);
    u32(bytes, 180);
    u32(bytes, 2);
    // A cell's number is its row times 360 plus its column, counted from 90 south and 180 west: 41
    // north is row 131, 11 east column 191. Offsets count from the start of the rings, not of the
    // file.
    for (auto [cell, allSea, offset, length] :
         {std::tuple<uint32_t, uint8_t, uint32_t, uint32_t>{131 * 360 + 191, 1, 0, 0},
          {131 * 360 + 192, 0, 0, static_cast<uint32_t>(rings.size())}}) {
      u32(bytes, cell);
      bytes.push_back(static_cast<char>(allSea));
      u32(bytes, offset);
      u32(bytes, length);
    }
    bytes += rings;
  }
};

TEST(SeaCellsFile, BrokenFilesAreRefusedAndBrokenCellsLeftOutOnce) {
  TemporaryFolder folder;
  std::string good = SeaFile().bytes;
  std::string error;
  auto seas = NVXSeaCells::seasWithContentsOfFileError(folder.write("good.nvxseas", good), &error);
  ASSERT_NE(seas, nullptr) << error;
  auto cells = seas->cellsMeetingRect(unitRectAround(41.5, 12, 0.6));  // cells 11 and 12 east
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_TRUE(cells[0]->allSea);
  ASSERT_EQ(cells[1]->rings.size(), 1u);
  EXPECT_EQ(cells[1]->rings[0].points().size(), 4u) << "closed";

  std::string unordered = good;
  // The header takes 20 bytes and an index entry 13, so this exchanges the two cell numbers and
  // leaves them in descending order.
  std::swap_ranges(unordered.begin() + 20, unordered.begin() + 24, unordered.begin() + 33);
  struct Broken {
    std::string contents;
    const char* reason;
  } broken[] = {
      {"NVXWAYS1" + good.substr(8), "not a seas file"},
      {good.substr(0, 10), "not a seas file"},
      {good.substr(0, 8) + std::string(4, '\0') + good.substr(12), "grid of 0"},
      {good.substr(0, 30), "cut short in its index"},
      {unordered, "broken index entry"},
      {good.substr(0, good.size() - 2), "broken index entry"},  // the rings past the end
  };
  for (const Broken& b : broken) {
    EXPECT_EQ(NVXSeaCells::seasWithContentsOfFileError(folder.write("broken.nvxseas", b.contents),
                                                       &error),
              nullptr)
        << b.reason;
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
  }
  EXPECT_EQ(NVXSeaCells::seasWithContentsOfFileError(folder.string() + "/none", &error), nullptr);

  // A cell whose points leave it is drawn as land, said once.
  LogCapture log;
  auto outside = NVXSeaCells::seasWithContentsOfFileError(
      folder.write("outside.nvxseas", SeaFile({{0, 0}, {300000, 0}, {0, 100000}}).bytes), &error);
  ASSERT_NE(outside, nullptr) << error;
  // Asking twice would show a repeated message in the count below. The one cell returned is the
  // all-sea one; the other's point at 300000 lies three degrees from its corner.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(outside->cellsMeetingRect(unitRectAround(41.5, 12, 0.6)).size(), 1u);
  EXPECT_EQ(log.countContaining("outside it"), 1u);
}

}  // namespace
