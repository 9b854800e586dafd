/*
 * Checks the list of recently picked places against files on disk: its order, repeats, capacity,
 * recovery from bad content and choice of path. A second NVXRecentPlaces over the same path plays
 * the part of a restarted program, since it has to read back what the first one saved. The path
 * test changes environment variables of the whole process, and a scoped helper restores them when
 * its block ends.
 */
#include "sdk/places/NVXRecentPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "sdk/places/NVXPlace.h"
#include "tests/sdk/places/PlacesTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Apart from the ID and address the fields are fixed or follow from the ID, so a place read back
// can be compared with a newly built one. Passing std::nullopt gives a place without an address.
std::shared_ptr<NVXPlace> place(const std::string& id, std::optional<std::string> address = "A 1") {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, "Name of " + id, std::move(address), {47.37, 8.54}, {"cafe", "food"},
      {"Data by <a href=\"https://example.org\">Example</a>"});
}

void write(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // caller reads the file. Opening it this way also empties the file, so a case does not inherit
  // the content of the one before.
  std::ofstream(file, std::ios::binary) << text;
}

// Sets or removes environment variables for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // The value is copied into a string because the setenv or unsetenv below may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // A bare pointer, so the name must outlive this object; the callers pass literals and constants
  // of NVXRecentPlaces.
  const char* name_;
  // Empty when the variable was not set at all, which is different from set to an empty string;
  // the destructor restores that difference.
  std::optional<std::string> old_;
};

TEST(NVXRecentPlaces, NewestFirstWithoutRepeatsUpToTheCapacityAndKeptOnDisk) {
  TemporaryFolder folder;
  // The "state" folder is not created here, so saving the first pick has to create it.
  std::string path = (folder.path() / "state" / "recent-places.json").string();
  auto recent = NVXRecentPlaces::initWithPath(path);
  EXPECT_TRUE(recent->places().empty());
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing written before a pick";
  recent->addPlace(place("a"));
  recent->addPlace(place("b", std::nullopt));
  recent->addPlace(place("a"));  // comes first again, once
  // A null place is ignored: the list still holds two entries afterwards.
  recent->addPlace(nullptr);
  EXPECT_EQ(placeIDs(recent->places()), (std::vector<std::string>{"a", "b"}));

  // Another list over the same file reads everything back.
  auto reread = NVXRecentPlaces::initWithPath(path)->places();
  ASSERT_EQ(placeIDs(reread), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reread[0]->name(), "Name of a");
  EXPECT_EQ(reread[0]->formattedAddress(), "A 1");
  EXPECT_EQ(reread[1]->formattedAddress(), std::nullopt);
  EXPECT_EQ(reread[0]->coordinate(), CLLocationCoordinate2DMake(47.37, 8.54));
  EXPECT_EQ(reread[0]->types(), (std::vector<std::string>{"cafe", "food"}));
  EXPECT_EQ(reread[0]->htmlAttributions(), place("a")->htmlAttributions());

  // With "a" and "b" already there, 20 more make 22 places, so the size check below needs a
  // kCapacity of at most 22.
  for (int i = 0; i < 20; ++i)
    recent->addPlace(place("p" + std::to_string(i)));
  auto kept = NVXRecentPlaces::initWithPath(path)->places();
  ASSERT_EQ(kept.size(), NVXRecentPlaces::kCapacity);
  EXPECT_EQ(kept.front()->placeID(), "p19");

  // Clearing deletes the file instead of leaving an empty list in it.
  recent->removeAllPlaces();
  EXPECT_TRUE(recent->places().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(NVXRecentPlaces::initWithPath(path)->places().empty());
}

TEST(NVXRecentPlaces, ABrokenFileIsReportedAndReplacedAtTheNextPick) {
  TemporaryFolder folder;
  auto path = folder.path() / "recent-places.json";
  struct Case {
    const char* text;
    std::vector<std::string> kept;
    const char* logged;
  };
  // In the last case four entries are dropped: the one without an ID, the one at latitude 91, the
  // one whose latitude is text, and the bare 7. They give the "4 entries" of the message, and "ok"
  // survives.
  const Case cases[] = {
      {"{not json", {}, "is not a list of recent places"},
      {"[1, 2]", {}, "is not a list of recent places"},
      {R"({"version":1,"places":[{"placeID":"ok","name":"Fine","latitude":1,"longitude":2},
          {"name":"no id","latitude":1,"longitude":2},
          {"placeID":"far","latitude":91,"longitude":2},
          {"placeID":"text","latitude":"1","longitude":2}, 7]})",
       {"ok"},
       "4 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(path, c.text);
    LogCapture log;
    auto recent = NVXRecentPlaces::initWithPath(path.string());
    EXPECT_EQ(placeIDs(recent->places()), c.kept);
    EXPECT_EQ(log.countContaining(c.logged), 1u);
    recent->addPlace(place("new"));
    auto expected = c.kept;
    // The new pick goes in front of whatever survived the broken file.
    expected.insert(expected.begin(), "new");
    EXPECT_EQ(placeIDs(NVXRecentPlaces::initWithPath(path.string())->places()), expected);
  }
}

TEST(NVXRecentPlaces, TheSharedListLivesInTheUsersStateFolder) {
  // Removed first, so that a value from the surrounding environment cannot override the default
  // path.
  ScopedVariable unsetPath(NVXRecentPlaces::kPathVariable, std::nullopt);
  {
    ScopedVariable state("XDG_STATE_HOME", "/tmp/state");
    EXPECT_EQ(NVXRecentPlaces::defaultPath(), "/tmp/state/LocaraPlaces/recent-places.json");
  }
  {
    ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    ScopedVariable home("HOME", "/home/someone");
    EXPECT_EQ(NVXRecentPlaces::defaultPath(),
              "/home/someone/.local/state/LocaraPlaces/recent-places.json");
    // This second guard on HOME ends before the first one and puts "/home/someone" back; the first
    // then restores the real value.
    ScopedVariable noHome("HOME", std::nullopt);
    EXPECT_EQ(NVXRecentPlaces::defaultPath(), std::nullopt);
  }
  TemporaryFolder folder;
  std::string chosen = (folder.path() / "mine.json").string();
  ScopedVariable path(NVXRecentPlaces::kPathVariable, chosen);
  auto shared = NVXRecentPlaces::sharedRecentPlaces();
  EXPECT_EQ(shared->path(), chosen);
  EXPECT_EQ(NVXRecentPlaces::sharedRecentPlaces(), shared) << "one list per path";
  shared->addPlace(place("x"));
  EXPECT_TRUE(std::filesystem::exists(chosen));
  // The shared list follows the variable at the time of the call: after this change it has no
  // path, although a list for the chosen file already exists.
  ScopedVariable memory(NVXRecentPlaces::kPathVariable, NVXRecentPlaces::kInMemory);
  EXPECT_EQ(NVXRecentPlaces::sharedRecentPlaces()->path(), std::nullopt);
}

}  // namespace
