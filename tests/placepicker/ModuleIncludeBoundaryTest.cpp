// The module reaches the SDK family only through its doors, placepicker/outside/: a file
// elsewhere under placepicker/ includes the standard library, platform/ and placepicker/ only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// Holds the C++ names only. A C header such as math.h, or a project path in angle brackets, is
// therefore out of bounds.
const std::set<std::string>& standardHeaders() {
  static const std::set<std::string> headers = {
      "algorithm",     "any",
      "array",         "atomic",
      "bit",           "bitset",
      "cassert",       "cctype",
      "cerrno",        "cfloat",
      "charconv",      "chrono",
      "climits",       "cmath",
      "compare",       "complex",
      "concepts",      "condition_variable",
      "cstddef",       "cstdint",
      "cstdio",        "cstdlib",
      "cstring",       "ctime",
      "deque",         "exception",
      "filesystem",    "format",
      "forward_list",  "fstream",
      "functional",    "initializer_list",
      "iomanip",       "ios",
      "iosfwd",        "iostream",
      "istream",       "iterator",
      "limits",        "list",
      "locale",        "map",
      "memory",        "mutex",
      "new",           "numbers",
      "numeric",       "optional",
      "ostream",       "queue",
      "random",        "ranges",
      "ratio",         "regex",
      "set",           "shared_mutex",
      "span",          "sstream",
      "stack",         "stdexcept",
      "string",        "string_view",
      "system_error",  "thread",
      "tuple",         "type_traits",
      "typeinfo",      "unordered_map",
      "unordered_set", "utility",
      "variant",       "vector",
  };
  return headers;
}

// Every include of a source file under `root` that leaves the module's bounds, as
// "file: include".
std::vector<std::string> includesOutOfBounds(const fs::path& root) {
  // Group 1 is the opening delimiter and group 2 the path. The anchor lets only blanks precede the
  // hash sign, so an include behind a line comment is not matched.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    // The generic form has forward slashes on every platform, which the prefix test below needs.
    std::string relative = fs::relative(entry.path(), root).generic_string();
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // path begins with the folder. A folder named outside deeper in the tree is no door.
    bool door = relative.rfind("outside/", 0) == 0;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include)) continue;
      std::string target = match[2];
      // Angle brackets are held to the standard list, quotes to the path prefixes. A quoted
      // neighbour without its full path, such as "Maps.h", is reported even inside the same
      // folder.
      bool allowed = match[1] == "<" ? standardHeaders().count(target) > 0
                                     : target.rfind("platform/", 0) == 0 ||
                                           target.rfind("placepicker/", 0) == 0 ||
                                           (door && target.rfind("sdk/", 0) == 0);
      if (!allowed) found.push_back(relative + ": " + target);
    }
  }
  return found;
}

TEST(ModuleIncludeBoundary, TheModuleReachesTheSDKOnlyThroughItsDoors) {
  fs::path module = fs::path(NVX_SOURCE_DIR) / "placepicker";
  // A wrong source folder stops here with a plain failure; the directory iterator would throw on
  // it.
  ASSERT_TRUE(fs::is_directory(module));
  EXPECT_EQ(includesOutOfBounds(module), std::vector<std::string>{});
}

// Tries the check on a small made-up tree, so that the empty result above means something. The
// door and Fine.cpp must pass; a direct SDK include, a foreign library and another top folder must
// be found.
TEST(ModuleIncludeBoundary, TheCheckFindsEveryKindOfStep) {
  TemporaryFolder tree;
  tree.write("outside/Maps.h", "#include \"sdk/maps/NVXMapView.h\"\n#include <vector>\n");
  tree.write("screen/Fine.cpp",
             "#include \"placepicker/outside/Maps.h\"\n#include \"platform/uikit/UIView.h\"\n");
  tree.write("screen/Direct.cpp", "#include \"sdk/places/NVXPlace.h\"\n");
  // The odd spacing is legal C++ and has to be recognised too.
  tree.write("list/Library.h", "  #  include <sqlite3.h>\n");
  tree.write("api/Render.h", "#include \"render/NVXViewRenderer.h\"\n");
  auto found = includesOutOfBounds(tree.path());
  // Directory iteration has no fixed order, so the findings are sorted before they are compared.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"api/Render.h: render/NVXViewRenderer.h",
                                             "list/Library.h: sqlite3.h",
                                             "screen/Direct.cpp: sdk/places/NVXPlace.h"}));
}

}  // namespace
