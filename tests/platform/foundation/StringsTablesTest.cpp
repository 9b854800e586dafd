// Every strings table in the tree exists in each language the product ships, with the same
// keys and the same format placeholders in each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSStringsFileParser.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLanguages = {"en", "de", "fr", "es", "ja"};

// Folders that hold no tables of ours: build trees, downloaded data, version control.
bool isSkipped(const fs::path& folder) {
  std::string name = folder.filename().string();
  return name.starts_with(".") || name.starts_with("build") || name == "node_modules";
}

// "%@", "%d", "%1$@" ... in order; "%%" is no placeholder.
std::vector<std::string> placeholders(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t end = i + 1;
    while (end < text.size() && std::string("0123456789$.l").find(text[end]) != std::string::npos)
      ++end;
    if (end >= text.size()) break;
    if (text[end] != '%') found.push_back(text.substr(i, end - i + 1));
    i = end;
  }
  return found;
}

// What is wrong with the tables under the folder, one problem a line; empty when nothing is.
// A table is `<bundle>/<language>.lproj/<name>.strings`; each bundle's table must exist in
// every language, parse cleanly, have no empty text and carry every key that the same table
// has in any other language, with the same placeholders.
std::string problemsWithStringsTables(const fs::path& root) {
  // bundle folder -> table name -> language -> entries
  std::map<std::string, std::map<std::string, std::map<std::string, NSStringsFileContents>>> tables;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && isSkipped(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path& file = it->path();
    if (file.extension() != ".strings" || file.parent_path().extension() != ".lproj") continue;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tables[fs::relative(file.parent_path().parent_path(), root).string()][file.stem().string()]
          [file.parent_path().stem().string()] = NSStringsFileParser::parse(bytes);
  }
  std::string problems;
  auto report = [&](const std::string& line) { problems += line + "\n"; };
  for (const auto& [bundle, byName] : tables) {
    for (const auto& [name, byLanguage] : byName) {
      std::string table = bundle + " " + name;
      std::map<std::string, std::string> keys;  // key -> a language that has it
      for (const auto& [language, contents] : byLanguage) {
        for (const auto& error : contents.errors)
          report(table + " (" + language + ") line " + std::to_string(error.line) + ": " +
                 error.reason);
        for (const auto& [key, value] : contents.entries) {
          keys.emplace(key, language);
          if (value.empty()) report(table + " (" + language + "): \"" + key + "\" is empty");
        }
      }
      for (const auto& language : kLanguages) {
        if (!byLanguage.contains(language)) report(table + ": no " + language + " table");
      }
      for (const auto& [language, contents] : byLanguage) {
        for (const auto& [key, from] : keys) {
          auto entry = contents.entries.find(key);
          if (entry == contents.entries.end()) {
            report(table + " (" + language + ") lacks \"" + key + "\" (" + from + " has it)");
            continue;
          }
          const std::string& reference = byLanguage.at(from).entries.at(key);
          if (placeholders(entry->second) != placeholders(reference))
            report(table + " (" + language + "): \"" + key + "\" has other placeholders than " +
                   from);
        }
      }
    }
  }
  return problems;
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(StringsTables, EveryTableInTheTreeHasEveryKeyInEveryLanguage) {
  fs::path root(NVX_SOURCE_DIR);
  ASSERT_TRUE(fs::is_directory(root / "placepicker"));
  EXPECT_EQ(problemsWithStringsTables(root), "");
}

// The check itself, on a small tree with one fault of each kind.
TEST(StringsTables, TheCheckNamesEachMissingKeyLanguageAndPlaceholder) {
  TemporaryFolder folder;
  fs::path bundle = folder.path() / "sdk" / "Some.bundle";
  for (const auto& language : kLanguages) {
    std::string text = "\"Title\" = \"T\";\n\"Count\" = \"%d places\";\n";
    if (language == "fr") text = "\"Title\" = \"T\";\n\"Count\" = \"lieux\";\n";
    if (language == "ja") text = "\"Title\" = \"T\";\n";
    if (language != "es") write(bundle / (language + ".lproj") / "Some.strings", text);
  }
  write(bundle / "de.lproj" / "Other.strings", "\"Alone\" = \"\";\n");
  write(folder.path() / "build" / "Copy.bundle" / "en.lproj" / "Some.strings", "\"X\" = \"x\";\n");

  std::string problems = problemsWithStringsTables(folder.path());
  EXPECT_EQ(problems,
            "sdk/Some.bundle Other (de): \"Alone\" is empty\n"
            "sdk/Some.bundle Other: no en table\n"
            "sdk/Some.bundle Other: no fr table\n"
            "sdk/Some.bundle Other: no es table\n"
            "sdk/Some.bundle Other: no ja table\n"
            "sdk/Some.bundle Some: no es table\n"
            "sdk/Some.bundle Some (fr): \"Count\" has other placeholders than de\n"
            "sdk/Some.bundle Some (ja) lacks \"Count\" (de has it)\n");
}

}  // namespace
