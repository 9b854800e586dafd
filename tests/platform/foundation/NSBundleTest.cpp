/*
 * Exercises bundles against real folders on disk: choosing string tables by language, parsing
 * them, finding resource files, locating the main bundle and the bundle of a code address, and
 * reading the user's languages from the environment. The fixture diverts the log into a locked
 * list and, after each test, resets the language override and the main bundle path, which are
 * shared by the whole process. A live bundle keeps a table once it is parsed, so a test must write
 * its files before the first lookup. The language tests at the end run without the fixture and
 * undo their environment changes through a scoped helper.
 */
#include "platform/foundation/NSBundle.h"

#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
 public:
  // A value of nullopt removes the variable. The old value is saved only on the first change of a
  // name, so setting it twice still restores what was there before this object.
  void set(const char* name, std::optional<std::string> value) {
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name);
      // Copied at once, because the pointer from getenv may not outlive a later setenv. A variable
      // that was not set is kept as nullopt, which differs from one set to an empty text.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Variables that did not exist before are removed again rather than left empty, since an unset
  // variable and an empty one are different states.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Gives each test a temporary folder to use as a bundle, and collects what is logged in the
// meantime.
class NSBundleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown must put the previous one back before the
    // fixture is destroyed. It locks because a test looks up strings from several threads.
    previousSink_ = NSLogSetSink([this](const std::string& message) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.push_back(message);
    });
  }
  void TearDown() override {
    NSLogSetSink(previousSink_);
    NSBundle::setPreferredLanguagesOverride(std::nullopt);
    NSBundle::setMainBundlePath(std::nullopt);
  }

  // Returns a copy made under the lock, so the caller can inspect it while messages still arrive.
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
  }

  std::shared_ptr<NSBundle> bundle() { return NSBundle::bundleWithPath(folder_.string()); }

  TemporaryFolder folder_;
  NSLogSink previousSink_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(NSBundleTest, SearchesLanguageFoldersThenBaseThenEnglishThenTheRoot) {
  // The places in the order they must be searched for the languages pt_BR and de. Key k is in
  // the places from rank k on, with the place's name as its text, so it must come from place k.
  // "region" is in every place, so the first place searched gives it.
  const std::vector<std::string> places = {"pt_BR.lproj/", "pt-BR.lproj/", "pt.lproj/", "de.lproj/",
                                           "Base.lproj/",  "en.lproj/",    ""};
  const std::string keys = "abcdefg";
  // Rank 2, for example, writes keys a, b and c with the text "pt.lproj/". Key c is then in that
  // folder and in each later place, but in neither earlier one, so finding "pt.lproj/" for it
  // proves the order.
  for (std::size_t rank = 0; rank < places.size(); ++rank) {
    std::string table = "\"region\" = \"" + places[rank] + "\";\n";
    for (std::size_t k = 0; k <= rank; ++k) {
      table += std::string("\"") + keys[k] + "\" = \"" + places[rank] + "\";\n";
    }
    folder_.write(places[rank] + "Localizable.strings", table);
  }
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"pt_BR", "de"});
  auto b = bundle();
  ASSERT_NE(b, nullptr);
  std::vector<std::string> found;
  for (char key : keys)
    found.push_back(b->localizedStringForKeyValueTable({key}, "", ""));
  // The keys were asked in rank order, so the texts found must repeat the list of places exactly.
  EXPECT_EQ(found, places);
  // No table has "h" and no fallback value is given, so the key itself comes back.
  EXPECT_EQ(b->localizedStringForKeyValueTable("h", "", ""), "h");
  // Whichever spelling of the region the user gives, that spelling comes first.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"pt-BR"});
  EXPECT_EQ(b->localizedStringForKeyValueTable("region", "", ""), "pt-BR.lproj/");
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"pt_BR"});
  EXPECT_EQ(b->localizedStringForKeyValueTable("region", "", ""), "pt_BR.lproj/");
  EXPECT_TRUE(log().empty());
}

TEST_F(NSBundleTest, PreferredLocalizationsFollowTheLookupOrder) {
  for (const char* folder : {"fr", "de", "Base", "en"})
    folder_.write(std::string(folder) + ".lproj/Localizable.strings", "");
  // A plain file with a language folder's name must not count as a localization: with "ja"
  // preferred, only "en" is left.
  folder_.write("ja.lproj", "a file, not a folder");
  auto b = bundle();
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"fr-CH", "de"});
  // "fr-CH" has no folder of its own and is served by "fr". "Base" exists too but is not a
  // language, so it is not listed.
  EXPECT_EQ(b->preferredLocalizations(), (std::vector<std::string>{"fr", "de", "en"}));
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"ja"});
  EXPECT_EQ(b->preferredLocalizations(), (std::vector<std::string>{"en"}));
  EXPECT_TRUE(NSBundle::emptyBundle()->preferredLocalizations().empty());
}

TEST_F(NSBundleTest, FallsBackToTheValueThenTheKey) {
  folder_.write("en.lproj/Localizable.strings", "\"known\" = \"Known\";");
  folder_.write("en.lproj/Other.strings", "\"other\" = \"From other\";");
  auto b = bundle();
  // There is no French folder, so these lookups end in the English one.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"fr"});
  struct Case {
    std::string key, value, table, expected;
  };
  // An empty table name means "Localizable". An entry that is found wins over the fallback value,
  // and the key is returned only when that value is empty.
  const Case cases[] = {
      {"known", "ignored", "", "Known"},
      {"known", "", "Localizable", "Known"},
      {"other", "", "Other", "From other"},
      {"other", "", "", "other"},  // not in the default table
      {"missing", "Fallback", "", "Fallback"},
      {"missing", "", "", "missing"},
      {"known", "", "NoSuchTable", "known"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b->localizedStringForKeyValueTable(c.key, c.value, c.table), c.expected)
        << c.key << " in " << c.table;
    // The empty bundle has no tables, so it gives the fallback value, or the key when there is
    // none, even for entries that exist in the folder.
    EXPECT_EQ(NSBundle::emptyBundle()->localizedStringForKeyValueTable(c.key, c.value, c.table),
              c.value.empty() ? c.key : c.value);
  }
  EXPECT_TRUE(log().empty()) << "a missing table is not an error";
}

TEST_F(NSBundleTest, ReportsAMalformedTableOnceAndUsesItsGoodEntries) {
  std::string path = folder_.write("en.lproj/Localizable.strings",
                                   "\"first\" = \"One\";\n"
                                   "\"broken\" = \"x\"\n"
                                   "\"second\" = \"Two\";\n"
                                   "oops;;\n");
  auto b = bundle();
  // Eight threads make the first lookup together. The single message expected below shows that the
  // table is still reported only once.
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes its
    // own element of the results, so they need no lock, and they are read only after the joins.
    threads.emplace_back([&, i] {
      results[i] = b->localizedStringForKeyValueTable(i % 2 ? "first" : "second", "", "");
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (std::size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i], i % 2 ? "One" : "Two");
  EXPECT_EQ(b->localizedStringForKeyValueTable("broken", "", ""), "broken");
  // Another bundle object for the same folder while this one lives is the same object.
  EXPECT_EQ(NSBundle::bundleWithPath(folder_.string() + "/"), b);
  // Paths are normalized before they are compared: a trailing slash or a detour through a
  // subfolder still leads to the live bundle.
  EXPECT_EQ(NSBundle::bundleWithPath(folder_.string() + "/en.lproj/.."), b);
  EXPECT_EQ(b->localizedStringForKeyValueTable("first", "", ""), "One");

  std::vector<std::string> messages = log();
  // Both faults of the file arrive in one message, which names the path and the line of each.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr(path));
  EXPECT_THAT(messages[0], HasSubstr("line 2: expected ';' after the value"));
  EXPECT_THAT(messages[0], HasSubstr("line 4: expected a key, found ';'"));
}

TEST_F(NSBundleTest, ParsesEachTableOnce) {
  folder_.write("Localizable.strings", "\"k\" = \"before\";");
  auto b = bundle();
  EXPECT_EQ(b->localizedStringForKeyValueTable("k", "", ""), "before");
  folder_.write("Localizable.strings", "\"k\" = \"after\";");
  // The file has changed on disk, but this bundle object is still alive and answers from the table
  // it read first.
  EXPECT_EQ(b->localizedStringForKeyValueTable("k", "", ""), "before");
}

TEST_F(NSBundleTest, ReadsUTF16Tables) {
  const std::u16string text = u"\"k\" = \"\u00e9t\u00e9\";";
  // The byte order mark of little-endian UTF-16, so the loop writes the low byte of each unit
  // first: U+00E9 becomes E9 00. The lookup returns the text in UTF-8, where the same letter is C3
  // A9.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  folder_.write("Base.lproj/Localizable.strings", bytes);
  EXPECT_EQ(bundle()->localizedStringForKeyValueTable("k", "", ""), "\xC3\xA9t\xC3\xA9");
}

TEST_F(NSBundleTest, FindsResourcesAtTheRootBeforeLocalizedFolders) {
  folder_.write("shared.png", "root");
  folder_.write("de.lproj/shared.png", "de");
  folder_.write("de.lproj/flag.png", "de");
  folder_.write("en.lproj/flag.png", "en");
  folder_.write("en.lproj/readme", "en");
  folder_.write("Inner.bundle/file", "");
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"de"});
  auto b = bundle();
  const std::string root = b->bundlePath();
  // The root's file wins although the preferred language has one of the same name. This is the
  // reverse of string tables, where the root comes last.
  EXPECT_EQ(b->pathForResourceOfType("shared", "png"), root + "/shared.png");
  // The type may be given with or without its dot.
  EXPECT_EQ(b->pathForResourceOfType("flag", ".png"), root + "/de.lproj/flag.png");
  EXPECT_EQ(b->pathForResourceOfType("readme", ""), root + "/en.lproj/readme");
  // A folder counts as a resource too, which is how a nested bundle is found.
  EXPECT_EQ(b->pathForResourceOfType("Inner", "bundle"), root + "/Inner.bundle");
  EXPECT_EQ(b->pathForResourceOfType("missing", "png"), std::nullopt);
  EXPECT_EQ(b->pathForResourceOfType("", ""), std::nullopt);
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"fr"});
  // The new language applies to a bundle that is already open. French has no folder, so the
  // English file is found.
  EXPECT_EQ(b->pathForResourceOfType("flag", "png"), root + "/en.lproj/flag.png");
  EXPECT_EQ(NSBundle::emptyBundle()->pathForResourceOfType("shared", "png"), std::nullopt);
}

TEST_F(NSBundleTest, OpensOnlyExistingFolders) {
  std::string file = folder_.write("file.txt", "x");
  EXPECT_EQ(NSBundle::bundleWithPath(folder_.string() + "/absent"), nullptr);
  // The path exists but is a file, and only a folder can be opened as a bundle.
  EXPECT_EQ(NSBundle::bundleWithPath(file), nullptr);
  EXPECT_EQ(NSBundle::bundleWithPath(""), nullptr);
  EXPECT_EQ(bundle()->bundlePath(), folder_.string());
  EXPECT_EQ(NSBundle::emptyBundle()->bundlePath(), "");
}

TEST_F(NSBundleTest, MainBundleIsTheExecutablesFolderUnlessOverridden) {
  // On Linux this link names the running program, which gives the expected folder without asking
  // NSBundle.
  std::string executableFolder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), executableFolder);
  EXPECT_EQ(NSBundle::mainBundle(), NSBundle::mainBundle());

  folder_.write("Localizable.strings", "\"k\" = \"main\";");
  NSBundle::setMainBundlePath(folder_.string());
  EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), folder_.string());
  EXPECT_EQ(NSBundle::mainBundle()->localizedStringForKeyValueTable("k", "", ""), "main");
  // The overridden main bundle is the same object that opening its path gives, so both share their
  // parsed tables.
  EXPECT_EQ(NSBundle::mainBundle(), bundle());

  // Clearing the override brings back the executable's folder, even after another bundle has
  // served as the main one.
  NSBundle::setMainBundlePath(std::nullopt);
  EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), executableFolder);
}

// Being polymorphic, it has a virtual table and type information in this program's binary, so its
// bundle must be the main one.
class DefinedInTheTestProgram {
 public:
  virtual ~DefinedInTheTestProgram() = default;
};

TEST_F(NSBundleTest, FindsTheBundleOfTheBinaryHoldingCode) {
  EXPECT_EQ(NSBundle::bundleForClass<DefinedInTheTestProgram>(), NSBundle::mainBundle());
  NSBundle::setMainBundlePath(folder_.string());
  // A class of the main program follows the override instead of the place where the binary really
  // lies.
  EXPECT_EQ(NSBundle::bundleForClass<DefinedInTheTestProgram>()->bundlePath(), folder_.string());

  // std::terminate is code of the shared C++ runtime library. (Type information is no good
  // here: an executable may hold its own copy of a library's.)
  auto runtime = NSBundle::bundleForCodeAddress(dlsym(RTLD_DEFAULT, "_ZSt9terminatev"));
  // Also fails if the symbol was not found, because a null address has no bundle, as checked
  // below.
  ASSERT_NE(runtime, nullptr);
  bool holdsRuntime = false;
  for (const auto& entry : std::filesystem::directory_iterator(runtime->bundlePath())) {
    // Searching backwards from position 0 can match only at the start of the name, so a file with
    // a version after ".so" counts as well.
    holdsRuntime |= entry.path().filename().string().rfind("libstdc++.so", 0) == 0;
  }
  EXPECT_TRUE(holdsRuntime) << runtime->bundlePath();

  // Heap memory belongs to no loaded binary, so there is no bundle to give for it.
  auto heap = std::make_unique<int>(0);
  EXPECT_EQ(NSBundle::bundleForCodeAddress(heap.get()), nullptr);
  EXPECT_EQ(NSBundle::bundleForCodeAddress(nullptr), nullptr);
}

TEST(NSBundlePreferredLanguages, ComeFromTheEnvironmentAndEndInEnglish) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
  };
  // Encodings after a dot and modifiers after an at sign are dropped, and a regional name is
  // followed by its plain language: "it_IT@euro" gives it_IT, then it. English closes the list
  // unless it is already there, so "pt_BR:en:fr" ends in fr. A value of C ends the search, and
  // LANG is not read after it.
  const Case cases[] = {
      {"nothing set", {}, {"en"}},
      {"LANGUAGE list", {{"LANGUAGE", "de:fr"}, {"LANG", "it_IT.UTF-8"}}, {"de", "fr", "en"}},
      {"LANGUAGE with regions", {{"LANGUAGE", "pt_BR:en:fr"}}, {"pt_BR", "pt", "en", "fr"}},
      {"empty LANGUAGE is skipped", {{"LANGUAGE", ""}, {"LANG", "fr_FR"}}, {"fr_FR", "fr", "en"}},
      {"LC_ALL before the rest",
       {{"LC_ALL", "es_ES.UTF-8"}, {"LC_MESSAGES", "it_IT"}},
       {"es_ES", "es", "en"}},
      {"LC_MESSAGES before LANG",
       {{"LC_MESSAGES", "it_IT@euro"}, {"LANG", "fr_FR"}},
       {"it_IT", "it", "en"}},
      {"LANG", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de", "en"}},
      {"C means no language", {{"LC_ALL", "C"}, {"LANG", "de_DE"}}, {"en"}},
      {"C.UTF-8 too", {{"LANG", "C.UTF-8"}}, {"en"}},
      {"POSIX too", {{"LANG", "POSIX"}}, {"en"}},
  };
  for (const auto& c : cases) {
    ScopedEnvironment environment;
    // All four variables are set or removed for each case, so the settings of the machine running
    // the test cannot leak in.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      auto value = c.environment.find(name);
      environment.set(name,
                      value == c.environment.end() ? std::nullopt : std::optional(value->second));
    }
    EXPECT_EQ(NSBundle::preferredLanguages(), c.expected) << c.name;
  }

  ScopedEnvironment environment;
  environment.set("LANGUAGE", "de");
  // The override takes the place of the environment, but English is still added at its end.
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{"ja", "ko"});
  EXPECT_EQ(NSBundle::preferredLanguages(), (std::vector<std::string>{"ja", "ko", "en"}));
  // There is no fixture here to clear the override, so the test does it itself. The environment
  // counts again from this point.
  NSBundle::setPreferredLanguagesOverride(std::nullopt);
  EXPECT_EQ(NSBundle::preferredLanguages(), (std::vector<std::string>{"de", "en"}));
}

TEST(NSBundlePreferredLanguages, AnUntranslatedLanguageFallsBackToEnglish) {
  TemporaryFolder folder;
  folder.write("en.lproj/Localizable.strings", "\"Cancel\" = \"Cancel (en)\";");
  folder.write("de.lproj/Localizable.strings", "\"Cancel\" = \"Abbrechen\";");
  auto bundle = NSBundle::bundleWithPath(folder.string());
  ScopedEnvironment environment;
  // These three come before LANG in the search, so they must be gone for LANG to decide.
  environment.set("LANGUAGE", std::nullopt);
  environment.set("LC_ALL", std::nullopt);
  environment.set("LC_MESSAGES", std::nullopt);
  environment.set("LANG", "fi_FI.UTF-8");
  EXPECT_EQ(bundle->localizedStringForKeyValueTable("Cancel", "", ""), "Cancel (en)");
  // The same bundle object answers differently now, so the languages are read again after the
  // environment changes. de_AT has no folder of its own and falls back to de.
  environment.set("LANG", "de_AT.UTF-8");
  EXPECT_EQ(bundle->localizedStringForKeyValueTable("Cancel", "", ""), "Abbrechen");
}

}  // namespace
