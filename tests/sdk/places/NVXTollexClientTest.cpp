/*
 * Checks the log of place picker results, which keeps records in memory and, once a path is set,
 * also appends one JSON line per record to a file. The client is a single shared instance, so its
 * records and path would carry over between tests; the fixture clears both. Tests look at the
 * memory side through records() and at the file side by parsing its lines again.
 */
#include "sdk/places/NVXTollexClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacePickerResult.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// std::getline drops the newline and gives no extra entry after a final one, so the size equals
// the number of lines. A file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  return lines;
}

// Name and coordinate are fixed; the ID, the source and the index are what the tests look for in
// the records.
std::shared_ptr<NVXPlacePickerResult> result(const std::string& placeID, int64_t from,
                                             int64_t index) {
  auto r = NVXPlacePickerResult::init();
  r->setPlace(makePlace(placeID, "Name", 47, 8));
  r->setPlaceFrom(from);
  r->setPlaceIndex(index);
  return r;
}

class NVXTollexClientTest : public testing::Test {
 protected:
  std::shared_ptr<NVXTollexClient> tollex = NVXTollexClient::sharedInstance();
  NVXTollexClientTest() { tollex->clearRecords(); }
  ~NVXTollexClientTest() override {
    // Without this the shared instance would keep the path of a finished test's temporary folder
    // and later tests would log to it.
    tollex->setLogFilePath(std::nullopt);
    tollex->clearRecords();
  }
};

// Uses system_clock rather than steady_clock because the timestamps it is compared with are
// wall-clock seconds.
double secondsNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

TEST_F(NVXTollexClientTest, KeepsCopiesOfWhatWasLogged) {
  auto picked = result("abc", NVXPlacePickerResultSourceListOrMarker, 3);
  auto bounds = NVXCoordinateBounds::initWithCoordinateCoordinate({47, 8}, {48, 9});
  double before = secondsNow();
  tollex->logPlacePickerResultBounds(picked, bounds);
  // A null result is recorded too. It looks the same as the cancelled one below: no place ID,
  // source 0 and no bounds.
  tollex->logPlacePickerResultBounds(nullptr, nullptr);
  auto cancelled = NVXPlacePickerResult::init();
  tollex->logPlacePickerResultBounds(cancelled, NVXCoordinateBounds::init());
  // Later changes to the result do not reach the record.
  picked->setPlaceIndex(9);

  auto records = tollex->records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].placeID, std::optional<std::string>("abc"));
  EXPECT_EQ(records[0].placeFrom, 2);
  EXPECT_EQ(records[0].placeIndex, 3);
  ASSERT_TRUE(records[0].bounds.has_value());
  EXPECT_EQ(records[0].bounds->northEast, (CLLocationCoordinate2D{48, 9}));
  EXPECT_EQ(records[0].bounds->southWest, (CLLocationCoordinate2D{47, 8}));
  // A second of slack on either side tolerates rounding and small clock adjustments.
  EXPECT_GE(records[0].timestamp, before - 1);
  EXPECT_LE(records[0].timestamp, secondsNow() + 1);
  for (int i : {1, 2}) {
    EXPECT_FALSE(records[i].placeID.has_value());
    EXPECT_EQ(records[i].placeFrom, 0);
    EXPECT_FALSE(records[i].bounds.has_value()) << "the empty bounds are no bounds";
  }
  tollex->clearRecords();
  EXPECT_TRUE(tollex->records().empty());
}

TEST_F(NVXTollexClientTest, AppendsOneWholeJSONLinePerRecord) {
  TemporaryFolder folder;
  std::string path = folder.string() + "/usage.jsonl";
  tollex->setLogFilePath(path);
  // The ID contains a quote, a backslash and a newline. Written unescaped, the newline would split
  // the record and give more than three lines. The box crosses the antimeridian, and its corners
  // must be written as given, with 170 in the west and -170 in the east.
  tollex->logPlacePickerResultBounds(
      result("a\"b\\c\n", 3, 0),
      NVXCoordinateBounds::initWithCoordinateCoordinate({-1.5, 170}, {2.25, -170}));
  tollex->logPlacePickerResultBounds(result("bad\xFF utf8", 1, 0), nullptr);
  tollex->logPlacePickerResultBounds(nullptr, nullptr);

  auto lines = readLines(path);
  ASSERT_EQ(lines.size(), 3u);
  auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["event"], "place_picker_result");
  EXPECT_EQ(first["placeID"], "a\"b\\c\n");
  EXPECT_EQ(first["placeFrom"], 3);
  EXPECT_EQ(first["placeIndex"], 0);
  EXPECT_EQ(first["bounds"]["southWest"]["latitude"], -1.5);
  EXPECT_EQ(first["bounds"]["southWest"]["longitude"], 170);
  EXPECT_EQ(first["bounds"]["northEast"]["latitude"], 2.25);
  EXPECT_EQ(first["bounds"]["northEast"]["longitude"], -170);
  EXPECT_NEAR(first["timestamp"].get<double>(), secondsNow(), 60);
  // Invalid UTF-8 in outside data still makes a valid line.
  auto second = nlohmann::json::parse(lines[1]);
  // The single byte FF is replaced by U+FFFD, which is EF BF BD in UTF-8; the text around it
  // stays.
  EXPECT_EQ(second["placeID"], "bad\xEF\xBF\xBD utf8");
  EXPECT_TRUE(second["bounds"].is_null());
  EXPECT_TRUE(nlohmann::json::parse(lines[2])["placeID"].is_null());
}

TEST_F(NVXTollexClientTest, ConcurrentWritersNeverInterleaveRecords) {
  TemporaryFolder folder;
  std::string path = folder.string() + "/usage.jsonl";
  tollex->setLogFilePath(path);
  // Long IDs make a torn write visible.
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it; the other captures are
    // references, which hold because the threads are joined in this function. Thread 0 writes 3000
    // times "a", thread 7 3000 times "h".
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i)
        tollex->logPlacePickerResultBounds(result(std::string(3000, 'a' + t), 2, i), nullptr);
    });
  }
  for (auto& thread : threads)
    thread.join();
  auto lines = readLines(path);
  // 8 threads with 40 records each make 320 lines.
  ASSERT_EQ(lines.size(), 320u);
  for (const auto& line : lines) {
    // The false turns off exceptions, so a torn line gives a discarded value and the message can
    // show how the line begins.
    auto json = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << line.substr(0, 80);
    auto id = json["placeID"].get<std::string>();
    EXPECT_EQ(id, std::string(3000, id[0]));
  }
  // Needs kMaxKeptRecords to be at least 320, or the oldest records would have been dropped.
  EXPECT_EQ(tollex->records().size(), 320u);
}

TEST_F(NVXTollexClientTest, AFileThatCannotBeWrittenIsReportedOnceAndRecordsAreKept) {
  LogCapture log;
  // The folder does not exist, so the file cannot be opened. The three records are still kept in
  // memory, and one message covers all three attempts.
  tollex->setLogFilePath("/nonexistent-folder-for-nvx/usage.jsonl");
  for (int i = 0; i < 3; ++i)
    tollex->logPlacePickerResultBounds(result("p", 2, i), nullptr);
  EXPECT_EQ(log.count(), 1u);
  EXPECT_EQ(log.countContaining("/nonexistent-folder-for-nvx/usage.jsonl"), 1u);
  EXPECT_EQ(tollex->records().size(), 3u);
}

TEST_F(NVXTollexClientTest, KeepsOnlyTheNewestRecordsInMemory) {
  // The indices run from 0 to kMaxKeptRecords + 4. The five oldest, 0 to 4, fall out, which leaves
  // 5 in front.
  for (std::size_t i = 0; i < NVXTollexClient::kMaxKeptRecords + 5; ++i)
    tollex->logPlacePickerResultBounds(result("p", 2, static_cast<int64_t>(i)), nullptr);
  auto records = tollex->records();
  ASSERT_EQ(records.size(), NVXTollexClient::kMaxKeptRecords);
  EXPECT_EQ(records.front().placeIndex, 5);
}

}  // namespace
