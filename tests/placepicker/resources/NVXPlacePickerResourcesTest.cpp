/*
 * Checks that the resources are one shared object, also when several threads ask at once, and that
 * texts looked up by number follow the preferred language. The language is process-wide state, so
 * the text tests set it through a scoped override that ends with the scope and leaves nothing
 * behind for the next test.
 */
#include "placepicker/resources/NVXPlacePickerResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/foundation/NSBundle.h"

namespace {

// Holds the language list for the length of a scope. The destructor lifts it even when a failed
// ASSERT leaves the test early. Overrides do not nest: ending an inner one clears the outer one
// too.
class LanguageOverride {
 public:
  explicit LanguageOverride(std::vector<std::string> languages) {
    NSBundle::setPreferredLanguagesOverride(std::move(languages));
  }
  ~LanguageOverride() { NSBundle::setPreferredLanguagesOverride(std::nullopt); }
};

TEST(NVXPlacePickerResources, OneObjectForEveryCallerAndThread) {
  // Sized before the threads start, so the vector never reallocates and each thread writes a slot
  // of its own without a lock.
  std::vector<std::shared_ptr<NVXPlacePickerResources>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while the thread may still be
    // starting.
    threads.emplace_back([&seen, i] { seen[i] = NVXPlacePickerResources::sharedResources(); });
  }
  // The slots may be read only after the joins, which also keep the vector alive for as long as a
  // thread writes to it.
  for (auto& t : threads)
    t.join();
  for (const auto& r : seen)
    EXPECT_EQ(r, NVXPlacePickerResources::sharedResources());
  EXPECT_NE(seen[0]->bundle()->bundlePath(), "") << "the picker's bundle was found";
  EXPECT_EQ(seen[0]->imageCacheSize(), 5u);
}

TEST(NVXPlacePickerResources, TextsByIdentifier) {
  LanguageOverride english({"en"});
  auto resources = NVXPlacePickerResources::sharedResources();
  EXPECT_EQ(resources->stringForID(0), "Search");
  EXPECT_EQ(resources->stringForID(9), "Pick a Place");
  EXPECT_EQ(resources->stringForID(19), "Website");
  EXPECT_EQ(resources->stringForID(14), "Can\u2019t load nearby places");
  // The named identifiers are the positions of their keys.
  EXPECT_STREQ(kVorlenPlacePickerStringTable[NVXPlacePickerStringTitle], "PlacePickerTitle");
  EXPECT_STREQ(kVorlenPlacePickerStringTable[NVXPlacePickerStringCantLoadResults],
               "PlacePickerCantLoadResults");
  EXPECT_STREQ(kVorlenPlacePickerStringTable[NVXPlacePickerStringAddPlaceWebsiteTitle],
               "PlacePickerAddPlaceWebsiteTitle");
  EXPECT_EQ(resources->stringForID(NVXPlacePickerStringTitle), resources->stringForID(9));
  // Every key of the table has a text of its own in the bundle, not the key as a fallback.
  for (int32_t id = 0; id < kVorlenPlacePickerStringTableLength; ++id) {
    EXPECT_NE(resources->stringForID(id), kVorlenPlacePickerStringTable[id]) << "id " << id;
  }
}

TEST(NVXPlacePickerResources, TextsFollowThePreferredLanguage) {
  // Fetched once, before the language changes: the same object has to answer in the new language
  // on the next call, so a text kept from an earlier language would show up as a failure.
  auto resources = NVXPlacePickerResources::sharedResources();
  struct Case {
    const char* language;
    const char* title;
  };
  // The last case has no Dutch text to find and expects the English one.
  for (const Case& c : {Case{"de", "Ort ausw\u00e4hlen"}, Case{"fr", "Choisir un lieu"},
                        Case{"es", "Elegir un lugar"}, Case{"ja", "\u5834\u6240\u3092\u9078\u629e"},
                        Case{"nl", "Pick a Place"}}) {
    // Built anew in each pass and gone at its end, so one language is lifted before the next is
    // set.
    LanguageOverride language({c.language});
    EXPECT_EQ(resources->stringForID(9), c.title) << c.language;
  }
}

}  // namespace
