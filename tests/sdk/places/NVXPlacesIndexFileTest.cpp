/*
 * Checks the index file that opening a places database leaves at the database's path plus
 * ".index": when it is written, when it is mapped, and when it is passed over and built again.
 * Most tests turn a database into one long text with answersOf and compare texts, so indexes that
 * were built and indexes that were mapped must agree in every answer. The last test goes below the
 * database: it copies the file section by section with one section replaced, then hands the copy
 * to the readers directly.
 */
#include "sdk/places/NVXPlacesIndexFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXPlacesAreaIndex.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesSpatialIndex.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"

namespace {

// A failed open is recorded here but does not stop the test, so a caller that cannot go on without
// a database asserts on the result itself. The error may be null, hence the check before its
// description is read.
std::shared_ptr<NVXPlacesDatabase> open(const std::string& path) {
  std::shared_ptr<const NSError> error;
  auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(path, 1000, &error);
  EXPECT_NE(database, nullptr) << (error ? error->description() : "");
  return database;
}

// What a database answers, as text: snaps around every place and between them, the places of
// the world and of a small area, the places named with a few letters, and each place's record.
std::string answersOf(NVXPlacesDatabase& database) {
  std::ostringstream out;
  // Seventeen significant digits tell any two different doubles apart, so a distance that differs
  // only in its last bit still changes the text.
  out.precision(17);
  const NVXPlaceStore& store = database.store();
  NVXPlacesDatabase::Snap snap;
  for (std::size_t i = 0; i < store.count(); ++i) {
    CLLocationCoordinate2D at = store.coordinates()[i];
    // The second point lies 0.003 degrees further north, about 330 metres, so distances other than
    // zero are compared too.
    for (CLLocationCoordinate2D point :
         {at, CLLocationCoordinate2D{at.latitude + 0.003, at.longitude}}) {
      database.snapToLocationInto(point, snap);
      out << "snap";
      for (const auto& n : snap.nearest)
        out << ' ' << n.index << '@' << n.metres;
      // Positions start at 0, so -1 can stand for "no focused place" without being mistaken for
      // one.
      out << " focused " << (snap.focused ? int(*snap.focused) : -1) << '\n';
    }
    // An absent address is printed as "(none)", which keeps it distinct from an address that is
    // present but empty.
    auto place = store.placeAt(i);
    out << place->placeID() << '|' << place->name() << '|'
        << place->formattedAddress().value_or("(none)") << '|' << place->types().size() << '|'
        << place->htmlAttributions().size() << '|' << store.radiusMetresAt(i) << '\n';
  }
  std::vector<uint32_t> area;
  for (auto bounds :
       {NVXCoordinateBounds::initWithCoordinateCoordinate({-90, -180}, {90, 180}),
        NVXCoordinateBounds::initWithCoordinateCoordinate({47.3, 8.4}, {47.4, 8.6})}) {
    database.placesInBoundsLimitInto(*bounds, 100, area);
    out << "area";
    for (uint32_t index : area)
      out << ' ' << index;
    out << '\n';
  }
  for (const char* text : {"z", "zu", "kl", "fi"}) {
    std::vector<std::size_t> found;
    std::shared_ptr<const NSError> error;
    database.matchingPlacesForQueryBoundsError(text, nullptr, &found, &error);
    out << "search " << text;
    for (std::size_t index : found)
      out << ' ' << index;
    out << '\n';
  }
  return out.str();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// open sees all the bytes. Truncating matters when the new content is shorter than the old.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// Counts the folder's direct entries; a subfolder counts as one and its contents are not visited.
std::size_t filesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(NVXPlacesIndexFileTest, TheFirstOpenWritesTheIndexesAndLaterOnesMapThemWithTheSameAnswers) {
  FixturePlacesDatabase fixture;
  auto built = open(fixture.path());
  ASSERT_NE(built, nullptr);
  EXPECT_FALSE(built->loadedFromIndexFile());
  EXPECT_TRUE(std::filesystem::is_regular_file(built->indexFilePath()));
  auto mapped = open(fixture.path());
  ASSERT_NE(mapped, nullptr);
  EXPECT_TRUE(mapped->loadedFromIndexFile());
  EXPECT_EQ(mapped->store().count(), built->store().count());
  EXPECT_EQ(answersOf(*mapped), answersOf(*built));
  // No temporary file left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(fixture.folder().string()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

// A file that cannot be used is never trusted: the indexes are built again, with the same
// answers, and the file is written anew for the next open.
TEST(NVXPlacesIndexFileTest, DamagedOrForeignFilesAreBuiltAgain) {
  FixturePlacesDatabase fixture;
  // The database is a temporary that is released at the end of this statement, after its answers
  // are taken and before the tests below overwrite its index file.
  std::string expected = answersOf(*open(fixture.path()));
  std::string indexPath = fixture.path() + ".index";
  std::string good = readFile(indexPath);
  // The cases below cut at byte 64 and change bytes 20 and 70; a file of more than 4096 bytes has
  // all of these well inside it.
  ASSERT_GT(good.size(), 4096u);

  // A second fixture with one more place gives an index file that is intact in itself but belongs
  // to different contents.
  FixturePlacesDatabase other;
  importPlaces(other.path(), other.folder().write("one.csv",
                                                  "id,name,latitude,longitude,category\n"
                                                  "x,Elsewhere,10,10,cafe\n"));
  open(other.path());
  std::string foreign = readFile(other.path() + ".index");

  // Flipping one bit with XOR guarantees that the byte differs from the good one, whatever it was:
  // 0x41 becomes 0x01, and 0x01 becomes 0x41.
  auto flipped = [&](std::size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  // Each case is the whole content of the file. The last one has the good file's exact length, so
  // its size alone cannot give it away.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated to its header", good.substr(0, 64)},
      {"truncated by a byte", good.substr(0, good.size() - 1)},
      {"a byte changed in the header", flipped(20)},
      {"a byte changed in the section table", flipped(70)},
      {"a byte changed in the places' texts", flipped(good.size() / 2)},
      {"a byte changed at the end", flipped(good.size() - 1)},
      {"longer than written", good + std::string(64, '\0')},
      {"made for another database", foreign},
      {"not an index file", std::string(good.size(), 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The databases of the round before have gone out of scope by now, so this test holds none
    // open while the file under them is replaced.
    writeFile(indexPath, c.bytes);
    auto database = open(fixture.path());
    ASSERT_NE(database, nullptr);
    EXPECT_FALSE(database->loadedFromIndexFile());
    EXPECT_EQ(answersOf(*database), expected);
    auto again = open(fixture.path());
    EXPECT_TRUE(again->loadedFromIndexFile());
    // Byte-for-byte equality also requires that building from the same database gives the same
    // file each time, so nothing that varies between runs may be written into it.
    EXPECT_EQ(readFile(indexPath), good);
  }
}

// The index file must follow the database's contents, not merely its path. A first open writes the
// file, an import adds one place, and the next open must refuse the old file; the open after that
// maps the new one.
TEST(NVXPlacesIndexFileTest, AChangedDatabaseIsIndexedAgain) {
  FixturePlacesDatabase fixture;
  auto before = open(fixture.path());
  std::size_t places = before->store().count();
  importPlaces(fixture.path(),
               fixture.folder().write("mine.csv",
                                      "id,name,latitude,longitude,category\n"
                                      "hb,Zürich HB,47.37002,8.54001,train_station\n"));
  auto after = open(fixture.path());
  EXPECT_FALSE(after->loadedFromIndexFile());
  ASSERT_EQ(after->store().count(), places + 1);
  NVXPlacesDatabase::Snap snap;
  // The query is the imported place's own coordinate, so that place is at distance zero and must
  // be the focused one. Its ID is the CSV's "hb" with "user:" in front.
  after->snapToLocationInto({47.37002, 8.54001}, snap);
  ASSERT_TRUE(snap.focused.has_value());
  EXPECT_EQ(after->store().placeIDAt(*snap.focused), "user:hb");
  EXPECT_TRUE(open(fixture.path())->loadedFromIndexFile());
}

// Where the index file cannot be written (a read-only install), the indexes live in memory.
TEST(NVXPlacesIndexFileTest, WithoutAWritableFileTheIndexesStayInMemory) {
  FixturePlacesDatabase fixture;
  std::string expected = answersOf(*open(fixture.path()));
  // The file has to go first, because a directory cannot be created where a regular file already
  // exists.
  std::filesystem::remove(fixture.path() + ".index");
  // A folder where the file would go: nothing can be written or renamed over it.
  std::filesystem::create_directory(fixture.path() + ".index");
  // Counted after the blocking folder is made, so that folder is part of the number and only
  // something left behind by the opens below can change it.
  std::size_t files = filesIn(fixture.folder().string());
  // The second round shows that a failed write leaves nothing that a later open would take for an
  // index file.
  for (int i = 0; i < 2; ++i) {
    auto database = open(fixture.path());
    ASSERT_NE(database, nullptr);
    EXPECT_FALSE(database->loadedFromIndexFile());
    EXPECT_EQ(answersOf(*database), expected);
  }
  EXPECT_TRUE(std::filesystem::is_directory(fixture.path() + ".index"));
  EXPECT_EQ(filesIn(fixture.folder().string()), files) << "a temporary file was left behind";
}

}  // namespace

namespace {

template <std::size_t N>
struct RawElement {
  unsigned char bytes[N];
};

// The sections of a file copied into a new one, with one section's elements replaced.
template <class T>
void copyWithSection(const NVXPlacesIndexFile& from, const std::string& to, uint32_t replacedID,
                     const std::vector<T>& replacement) {
  // The arrays view `from`'s mapping, which lives until the copy is written.
  NVXPlacesIndexFile::Writer writer;
  // Every section the readers know, each under its own element size.
  const std::pair<uint32_t, std::size_t> sections[] = {
      {1, 32},  {2, 16},   {3, 1},    {4, 1},                            // the store
      {100, 8}, {101, 24}, {102, 16}, {103, 4},  {104, 24}, {105, 384},  // the spatial index
      {200, 4}, {201, 4},  {202, 16}, {203, 24}, {204, 8}};              // the area index
  // The element argument is only a tag: its type selects the array's element type and its value is
  // not used.
  auto add = [&](uint32_t id, std::size_t size, auto element) {
    using Element = decltype(element);
    NVXSharedArray<Element> array;
    ASSERT_TRUE(from.section(id, &array)) << "section " << id << " of " << size << "-byte elements";
    writer.add(id, array.data(), array.size());
  };
  for (auto [id, size] : sections) {
    // The replacement is written with its own type T, so T must have the size the table gives for
    // that section; 103 and 200 hold 4-byte elements, which uint32_t fits.
    if (id == replacedID) {
      writer.add(id, replacement.data(), replacement.size());
      continue;
    }
    // The element size is a template argument and must be known at compile time, so the run-time
    // size from the table is matched to one here. The default serves 384, the one size without a
    // case; a new size in the table needs its own case.
    switch (size) {
      case 1:
        add(id, size, RawElement<1>{});
        break;
      case 4:
        add(id, size, RawElement<4>{});
        break;
      case 8:
        add(id, size, RawElement<8>{});
        break;
      case 16:
        add(id, size, RawElement<16>{});
        break;
      case 24:
        add(id, size, RawElement<24>{});
        break;
      case 32:
        add(id, size, RawElement<32>{});
        break;
      default:
        add(id, size, RawElement<384>{});
        break;
    }
  }
  // The key 7 is arbitrary, but whoever opens the copy has to pass the same one.
  ASSERT_TRUE(writer.writeToPathKey(to, 7));
}

// A file whose checksums are right but whose positions point past the places (made on purpose,
// or damaged before it was hashed) is refused by the readers, not followed.
TEST(NVXPlacesIndexFileTest, PositionsPastThePlacesAreRefusedEvenWithTheRightChecksums) {
  FixturePlacesDatabase fixture;
  auto database = open(fixture.path());
  std::size_t places = database->store().count();
  std::string good = readFile(fixture.path() + ".index");
  uint64_t key;
  // The key takes up bytes 16 to 23 of the file. Reading it from there lets the test open the file
  // without working the key out, and memcpy avoids a misaligned read.
  std::memcpy(&key, good.data() + 16, sizeof key);
  auto file = NVXPlacesIndexFile::openPathKey(fixture.path() + ".index", key);
  ASSERT_NE(file, nullptr);
  std::string copy = fixture.folder().string() + "/copy.index";

  NVXSharedArray<uint32_t> indices, ranks;
  ASSERT_TRUE(file->section(103, &indices));
  ASSERT_TRUE(file->section(200, &ranks));
  // The copy as it is reads back; with one position or rank too large it does not.
  copyWithSection(*file, copy, 103, indices.toVector());
  // The unchanged copy must be accepted by all three readers; otherwise a refusal further down
  // could come from the copying and not from the bad value.
  auto copied = NVXPlacesIndexFile::openPathKey(copy, 7);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(NVXPlacesSpatialIndex::initWithIndexFile(*copied), nullptr);
  EXPECT_NE(NVXPlacesAreaIndex::initWithIndexFile(*copied), nullptr);
  EXPECT_NE(NVXPlaceStore::initWithIndexFile(*copied), nullptr);

  std::vector<uint32_t> badIndices = indices.toVector();
  // Valid positions run from 0 to places - 1, so this is the smallest one that is wrong. It sits
  // in the middle of the array, where a check of the first and last elements would miss it.
  badIndices[badIndices.size() / 2] = static_cast<uint32_t>(places);
  copyWithSection(*file, copy, 103, badIndices);
  copied = NVXPlacesIndexFile::openPathKey(copy, 7);
  // The file itself still opens, because its checksums were computed over the bad value. The
  // refusal must therefore come from the index's own check.
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(NVXPlacesSpatialIndex::initWithIndexFile(*copied), nullptr);

  std::vector<uint32_t> badRanks = ranks.toVector();
  // The largest 32-bit value, which would wrap to 0 if a check added one to it before comparing.
  badRanks.back() = 0xFFFFFFFFu;
  copyWithSection(*file, copy, 200, badRanks);
  copied = NVXPlacesIndexFile::openPathKey(copy, 7);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(NVXPlacesAreaIndex::initWithIndexFile(*copied), nullptr);
}

}  // namespace
