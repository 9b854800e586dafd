/*
 * Runs the resource classes against bundles written into temporary folders: text and image lookup
 * first, then the search that finds a bundle, then the library's own shared resources. The fixture
 * builds a small bundle whose texts and pictures are known, so a test can predict each answer.
 * Language override, environment variable and log are shared by the whole process, so helpers or
 * the tests themselves put the first two back. The search tests need the variable set or cleared
 * before they ask for paths, because a value inherited from the shell would change the result.
 */
#include "sdk/places/NVXBaseResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/foundation/NSException.h"
#include "platform/graphics/CGImagePNG.h"
#include "sdk/places/NVXPlacesResources.h"
#include "sdk/places/NVXResourceUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Writes a square picture with every byte 0x80, four bytes per pixel, so size 4 takes 64 bytes.
// The ASSERT leaves only this helper when it fails; the caller carries on, and a later image
// lookup would then fail as well.
void writePNG(const std::string& path, std::size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  auto image = CGImage::createWithRGBA(size, size, std::vector<uint8_t>(size * size * 4, 0x80));
  ASSERT_EQ(CGImageWritePNGFile(image, path), "");
}

// A bundle with an English table "Texts" and the images a, b, c.
class NVXBaseResourcesTest : public testing::Test {
 protected:
  TemporaryFolder folder;
  std::shared_ptr<NSBundle> bundle;

  // The language is fixed first so that lookups choose en.lproj whatever the machine's settings
  // are. The bundle is opened last, once its table and images are on disk.
  NVXBaseResourcesTest() {
    NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"en"});
    folder.write("Test.bundle/en.lproj/Texts.strings",
                 "\"greeting\" = \"Hello\";\n\"farewell\" = \"Goodbye\";\n");
    for (const char* name : {"a", "b", "c"})
      writePNG(folder.string() + "/Test.bundle/" + name + ".png", 4);
    bundle = NSBundle::bundleWithPath(folder.string() + "/Test.bundle");
  }
  // The override outlives the fixture object, so it is cleared here for the tests that run next.
  ~NVXBaseResourcesTest() override { NSBundle::setPreferredLanguagesOverride(std::nullopt); }
};

TEST_F(NVXBaseResourcesTest, StringIDsGiveTheTableTextsOrTheirKeys) {
  auto resources = NVXBaseResources::initWithBundleImageCacheSize(bundle, 4);
  // Offset 100 gives these keys the IDs 100 to 103. "Untranslated text" is missing from the table
  // and comes back as itself, while the null key holds its place, so 102 gives an empty string and
  // "farewell" still lands on 103.
  const char* const keys[] = {"greeting", "Untranslated text", nullptr, "farewell"};
  resources->registerStringTableTableLengthTableOffsetTableName(keys, 4, 100, "Texts");
  // The length of 1 takes just the first of the two strings, so this table covers -5 alone and -4
  // stays outside. Negative offsets are valid.
  resources->registerStringTableTableLengthTableOffsetTableName(
      std::vector<std::string>{"farewell", "unused"}, 1, -5, "Texts");

  LogCapture log;
  EXPECT_EQ(resources->stringForID(100), "Hello");
  EXPECT_EQ(resources->stringForID(101), "Untranslated text");
  EXPECT_EQ(resources->stringForID(102), "");
  EXPECT_EQ(resources->stringForID(103), "Goodbye");
  EXPECT_EQ(resources->stringForID(-5), "Goodbye");
  EXPECT_EQ(log.count(), 0u);

  // These are the neighbours of both ranges (100 to 103, and -5) and the two ends of int32_t,
  // where a careless ID minus offset would overflow. Each gives an empty string and one log line
  // that names the ID.
  for (int32_t outside : {99, 104, -4, -6, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(outside);
    log.clear();
    EXPECT_EQ(resources->stringForID(outside), "");
    EXPECT_EQ(log.count(), 1u);
    EXPECT_EQ(log.countContaining(std::to_string(outside)), 1u);
  }
}

TEST_F(NVXBaseResourcesTest, OverlappingOrOverflowingTablesAreRefused) {
  auto resources = NVXBaseResources::initWithBundleImageCacheSize(bundle, 0);
  const char* const keys[] = {"a", "b", "c"};
  // Takes IDs 10 to 12. The refused tables below start at 12 (sharing 12), start at 8 (8 to 10,
  // sharing 10), run past INT32_MAX, or claim two entries from a vector of one.
  resources->registerStringTableTableLengthTableOffsetTableName(keys, 3, 10, "T");
  EXPECT_THROW(resources->registerStringTableTableLengthTableOffsetTableName(keys, 3, 12, "U"),
               NSException);
  EXPECT_THROW(resources->registerStringTableTableLengthTableOffsetTableName(keys, 3, 8, "U"),
               NSException);
  EXPECT_THROW(
      resources->registerStringTableTableLengthTableOffsetTableName(keys, 2, INT32_MAX, "U"),
      NSException);
  EXPECT_THROW(resources->registerStringTableTableLengthTableOffsetTableName(
                   std::vector<std::string>{"x"}, 2, 0, "U"),
               NSException);
  // Right next to the first: fine.
  resources->registerStringTableTableLengthTableOffsetTableName(keys, 2, 13, "U");
  // Covers 8 and 9, ending just below the first table as the one before covers 13 and 14 just
  // above it.
  resources->registerStringTableTableLengthTableOffsetTableName(keys, 2, 8, "U");
  // ID 13 is index 0 of the table at offset 13. The bundle has no table "U", so the key itself is
  // the answer.
  EXPECT_EQ(resources->stringForID(13), "a");
}

TEST_F(NVXBaseResourcesTest, KeepsTheMostRecentlyUsedImages) {
  auto resources = NVXBaseResources::initWithBundleImageCacheSize(bundle, 2);
  // With room for two images the cache goes from a, b to b, a when a is asked for again; loading c
  // then drops b. Comparing pointers shows whether an image came from the cache or was loaded
  // anew.
  auto a = resources->imageNamed("a");
  auto b = resources->imageNamed("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(resources->imageNamed("a"), a);  // a is now the most recent
  auto c = resources->imageNamed("c");       // b goes
  EXPECT_EQ(resources->cachedImageCount(), 2u);
  EXPECT_EQ(resources->imageNamed("a"), a);
  EXPECT_EQ(resources->imageNamed("c"), c);
  auto b2 = resources->imageNamed("b");  // a goes
  // The test still holds the first b, so a newly loaded image cannot reuse its address, and
  // different pointers prove a reload.
  EXPECT_NE(b2, b);
  EXPECT_NE(resources->imageNamed("a"), a);
  // Missing images are null and take no place.
  EXPECT_EQ(resources->imageNamed("missing"), nullptr);
  EXPECT_EQ(resources->cachedImageCount(), 2u);

  auto uncached = NVXBaseResources::initWithBundleImageCacheSize(bundle, 0);
  // Both temporaries live until the comparison is done, so two separate loads must have different
  // addresses.
  EXPECT_NE(uncached->imageNamed("a"), uncached->imageNamed("a"));
  EXPECT_EQ(uncached->cachedImageCount(), 0u);
}

// Three names compete for two places while eight threads ask at once, so images are evicted and
// reloaded throughout. Each of the 480 calls must still return an image, and the cache must not
// end above its limit.
TEST_F(NVXBaseResourcesTest, ImagesFromManyThreads) {
  auto resources = NVXBaseResources::initWithBundleImageCacheSize(bundle, 2);
  std::vector<std::thread> threads;
  std::atomic<int> loaded{0};
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while threads are running. It also
    // staggers the names: thread 0 starts with a, thread 1 with b.
    threads.emplace_back([&, t] {
      const char* names[] = {"a", "b", "c"};
      for (int i = 0; i < 60; ++i)
        loaded += resources->imageNamed(names[(t + i) % 3]) != nullptr;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(loaded.load(), 8 * 60);
  EXPECT_LE(resources->cachedImageCount(), 2u);
}

// Sets NVX_RESOURCE_PATH for one test.
class ScopedResourcePath {
 public:
  explicit ScopedResourcePath(const std::optional<std::string>& value) {
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned. If the variable was unset, saved_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv(NVXResourceUtils::kResourcePathVariable)) saved_ = old;
    set(value);
  }
  ~ScopedResourcePath() { set(saved_); }

 private:
  static void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(NVXResourceUtils::kResourcePathVariable, value->c_str(), 1);
    else
      ::unsetenv(NVXResourceUtils::kResourcePathVariable);
  }
  std::optional<std::string> saved_;
};

TEST(NVXResourceUtilsTest, FindsTheBundleBesideTheLibraryInShareOrThroughTheOverride) {
  TemporaryFolder folder;
  ScopedResourcePath noOverride(std::nullopt);
  folder.write("lib/Beside.bundle/x.txt", "x");
  folder.write("share/Product/Shared.bundle/x.txt", "x");
  folder.write("override/Shared.bundle/x.txt", "x");
  // The library's folder is lib, so Beside.bundle lies directly in it and Shared.bundle is reached
  // through the neighbouring share/Product.
  auto library = NSBundle::bundleWithPath(folder.string() + "/lib");
  auto find = [&](const std::string& name) {
    return NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
        name, "org.example.test", library, "Product");
  };
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::path(find("Beside.bundle")->bundlePath()),
            fs::path(folder.string() + "/lib/Beside.bundle"));
  EXPECT_EQ(fs::path(find("Shared.bundle")->bundlePath()),
            fs::path(folder.string() + "/share/Product/Shared.bundle"));
  {
    // The value is a list separated by colons. The first folder does not exist and is passed over;
    // the second wins although share/Product still holds a bundle of the same name. Leaving the
    // block clears the variable again.
    ScopedResourcePath override("/nonexistent:" + folder.string() + "/override");
    EXPECT_EQ(fs::path(find("Shared.bundle")->bundlePath()),
              fs::path(folder.string() + "/override/Shared.bundle"));
  }
}

TEST(NVXResourceUtilsTest, TheCallersFoldersComeAfterTheLibrarysOwn) {
  TemporaryFolder folder;
  ScopedResourcePath noOverride(std::nullopt);
  folder.write("module/Module.bundle/x.txt", "x");
  auto library = NSBundle::bundleWithPath(folder.string() + "/lib");
  auto paths = NVXResourceUtils::searchPathsForBundleNameLibraryBundleProductName(
      "Module.bundle", library, "Product", {folder.string() + "/module"});
  // The caller's folder must be the last path, so a copy found in one of the library's own places
  // is preferred.
  EXPECT_EQ(paths.back(), folder.string() + "/module/Module.bundle");
  auto found = NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
      "Module.bundle", "org.example.module", library, "Product", {folder.string() + "/module"});
  EXPECT_EQ(std::filesystem::path(found->bundlePath()),
            std::filesystem::path(folder.string() + "/module/Module.bundle"));
  // The library alone does not know where a module keeps its bundle.
  for (const auto& path : NVXResourceUtils::searchPathsForBundleNameLibraryBundleProductName(
           "VorlenPlacePicker.bundle", nullptr, "Product"))
    EXPECT_EQ(path.find("placepicker"), std::string::npos) << path;
}

TEST(NVXResourceUtilsTest, AMissingBundleIsTheEmptyBundleWithOneLogLine) {
  TemporaryFolder folder;
  ScopedResourcePath override(folder.string() + "/elsewhere");
  auto library = NSBundle::bundleWithPath(folder.string());
  LogCapture log;
  auto bundle = NVXResourceUtils::findBundleWithNameIdentifierBundleForLibraryClassProductName(
      "Missing.bundle", "org.example.missing", library, "Product");
  // A failed search gives the shared empty bundle rather than null, so callers can use the result
  // without a check.
  EXPECT_EQ(bundle, NSBundle::emptyBundle());
  ASSERT_EQ(log.count(), 1u);
  const std::string& line = log.lines()[0];
  // The single log line has to name each path that was tried, so the list is asked for again under
  // the same override and compared piece by piece.
  for (const auto& searched : NVXResourceUtils::searchPathsForBundleNameLibraryBundleProductName(
           "Missing.bundle", library, "Product"))
    EXPECT_NE(line.find(searched), std::string::npos) << searched << " not named in " << line;
  EXPECT_NE(line.find("org.example.missing"), std::string::npos);
  EXPECT_NE(line.find(folder.string() + "/elsewhere/Missing.bundle"), std::string::npos);

  // Texts fall back to their keys, images are null, and nothing more is logged.
  auto resources = NVXBaseResources::initWithBundleImageCacheSize(bundle, 2);
  const char* const keys[] = {"Cancel"};
  resources->registerStringTableTableLengthTableOffsetTableName(keys, 1, 0, "Any");
  EXPECT_EQ(resources->stringForID(0), "Cancel");
  EXPECT_EQ(resources->imageNamed("sad_cloud"), nullptr);
  EXPECT_EQ(log.count(), 1u);
}

TEST(NVXPlacesResourcesTest, TheLibraryBundleHasItsTextsAndCloudImages) {
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  // One shared object must answer in German and then in English, so the language has to be
  // followed after the object exists, not fixed when it is made.
  auto resources = NVXPlacesResources::sharedResources();
  EXPECT_EQ(resources, NVXPlacesResources::sharedResources());
  EXPECT_NE(resources->bundle(), NSBundle::emptyBundle());
  EXPECT_EQ(resources->stringForID(NVXPlacesStringCancel), "Abbrechen");
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"en"});
  EXPECT_EQ(resources->stringForID(NVXPlacesStringNoResults), "No results");
  // Cleared before the image loop, whose ASSERT may leave the test early.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
  for (const char* name : {"sad_cloud", "sad_cloud_dark"}) {
    SCOPED_TRACE(name);
    auto image = resources->imageNamed(name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size().width, 150);
    EXPECT_EQ(image->size().height, 100);
  }
}

}  // namespace
