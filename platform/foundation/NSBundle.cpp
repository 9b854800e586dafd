/*
 * Finds localized strings and resource files in folders on disk. A process-wide registry, guarded
 * by one mutex, hands out shared bundles by folder, and each bundle keeps its parsed strings
 * tables behind a mutex of its own. A text lookup turns the user's languages into an ordered list
 * of .lproj folders, tries the table in each and then at the root, and falls back to the given
 * value or the key. Languages are worked out again for each lookup, so a new override takes effect
 * at once, while a parsed table stays cached as long as its bundle lives.
 */
#include "platform/foundation/NSBundle.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSStringsFileParser.h"

namespace fs = std::filesystem;

namespace {

// Process-wide bundle state. Bundles are remembered weakly, so that a folder maps to one
// object while anyone holds it; the main bundle is held for the life of the process.
struct BundleRegistry {
  // Guards all the fields below. It is not recursive, so code that holds it must not call anything
  // that takes it again, such as userLanguages() or mainBundle().
  std::mutex mutex;
  std::optional<std::string> mainPathOverride;
  std::optional<std::vector<std::string>> languagesOverride;
  std::shared_ptr<NSBundle> mainBundle;
  // Keyed by normalised path; an entry may have expired, so lock() must succeed before it is used.
  std::map<std::string, std::weak_ptr<NSBundle>> bundles;
};

BundleRegistry& registry() {
  // Lives for the whole process: threads still finishing while the process exits look bundles
  // and languages up after the static destructors have run.
  static BundleRegistry* instance = new BundleRegistry();
  return *instance;
}

// Absolute, without "." or ".." parts or a trailing separator, so equal folders compare equal.
std::string normalisedPath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  std::string text = absolute.lexically_normal().string();
  // "/app/./res/" normalises to "/app/res/" and leaves here as "/app/res"; the size check keeps
  // the root "/" from becoming empty. Symbolic links are not resolved, so two links to one folder
  // give two bundles.
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return text;
}

std::string executableFolder() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // An empty result makes mainBundle() hand out the empty bundle.
  return error ? std::string() : executable.parent_path().string();
}

bool exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Keeps the first occurrence in its place, since the order of the list is the order of preference.
void appendUnique(std::vector<std::string>& list, std::string item) {
  if (item.empty()) return;
  for (const auto& existing : list) {
    if (existing == item) return;
  }
  list.push_back(std::move(item));
}

// "de_DE.UTF-8@euro" gives "de_DE" then "de"; "C" and "POSIX" name no language.
void appendLocaleLanguages(std::vector<std::string>& list, std::string locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return;
  appendUnique(list, locale);
  std::size_t separator = locale.find_first_of("_-");
  if (separator != std::string::npos) appendUnique(list, locale.substr(0, separator));
}

// The user's own languages, without the English fallback.
std::vector<std::string> userLanguages() {
  std::vector<std::string> languages;
  {
    BundleRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A set override wins even when it is an empty list; the environment is then not consulted.
    if (r.languagesOverride) {
      for (const auto& language : *r.languagesOverride)
        appendUnique(languages, language);
      return languages;
    }
  }
  const char* list = std::getenv("LANGUAGE");
  if (list != nullptr && *list != '\0') {
    std::stringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ':');) {
      appendLocaleLanguages(languages, entry);
    }
    // LANGUAGE, once non-empty, decides alone: a value of "C" gives no languages here and LANG is
    // not read.
    return languages;
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* locale = std::getenv(variable);
    if (locale != nullptr && *locale != '\0') {
      appendLocaleLanguages(languages, locale);
      // The first variable that is set ends the search even if it names no language, so LC_ALL=C
      // hides LANG=de_DE.
      break;
    }
  }
  return languages;
}

// Requires the registry lock. Creates the bundle for a normalised folder or finds it again.
template <class Create>
std::shared_ptr<NSBundle> rememberedBundle(BundleRegistry& r, const std::string& path,
                                           const Create& create) {
  auto found = r.bundles.find(path);
  if (found != r.bundles.end()) {
    // lock() fails once the last owner has let go of the bundle; a new one is then made, with an
    // empty table cache.
    if (auto bundle = found->second.lock()) return bundle;
  }
  // Drops dead entries whenever a bundle is added, so the map doesn't grow with every folder ever
  // opened.
  std::erase_if(r.bundles, [](const auto& entry) { return entry.second.expired(); });
  std::shared_ptr<NSBundle> bundle = create();
  r.bundles[path] = bundle;
  return bundle;
}

std::string describeErrors(const std::string& path, const NSStringsFileContents& contents) {
  std::string message =
      "NSBundle: the strings table " + path + " has " + std::to_string(contents.errors.size()) +
      (contents.errors.size() == 1 ? " error" : " errors") + "; its other entries are used:";
  for (const auto& error : contents.errors) {
    message += "\n  line " + std::to_string(error.line) + ": " + error.reason;
  }
  return message;
}

}  // namespace

NSBundle::NSBundle(std::string path) : path_(std::move(path)) {}

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
  BundleRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Worked out on each call, so a new override counts from the next call on; a relative one is
  // resolved against the working directory of that moment.
  std::string path = r.mainPathOverride ? normalisedPath(*r.mainPathOverride) : executableFolder();
  if (path.empty()) return emptyBundle();
  if (!r.mainBundle || r.mainBundle->path_ != path) {
    r.mainBundle =
        rememberedBundle(r, path, [&] { return std::shared_ptr<NSBundle>(new NSBundle(path)); });
  }
  return r.mainBundle;
}

void NSBundle::setMainBundlePath(std::optional<std::string> path) {
  BundleRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.mainPathOverride = std::move(path);
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) return nullptr;
  std::string normalised = normalisedPath(path);
  BundleRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return rememberedBundle(r, normalised,
                          [&] { return std::shared_ptr<NSBundle>(new NSBundle(normalised)); });
}

std::shared_ptr<NSBundle> NSBundle::bundleForCodeAddress(const void* address) {
  Dl_info info;
  link_map* object = nullptr;
  if (address == nullptr ||
      dladdr1(address, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 ||
      object == nullptr) {
    return nullptr;
  }
  // The executable's own entry has no name.
  if (object->l_name == nullptr || object->l_name[0] == '\0') return mainBundle();
  std::error_code error;
  // Links are resolved first, so a library loaded through a symbolic link gets the folder its real
  // file is in.
  fs::path file = fs::weakly_canonical(object->l_name, error);
  if (error) return nullptr;
  return bundleWithPath(file.parent_path().string());
}

std::shared_ptr<NSBundle> NSBundle::emptyBundle() {
  static const std::shared_ptr<NSBundle> empty(new NSBundle(std::string()));
  return empty;
}

std::vector<std::string> NSBundle::preferredLanguages() {
  std::vector<std::string> languages = userLanguages();
  appendUnique(languages, "en");
  return languages;
}

void NSBundle::setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages) {
  BundleRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.languagesOverride = std::move(languages);
}

std::optional<std::vector<std::string>> NSBundle::preferredLanguagesOverride() {
  BundleRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Copied while the lock is still held.
  return r.languagesOverride;
}

std::vector<std::string> NSBundle::localizationFolders() {
  std::vector<std::string> folders;
  // Uses userLanguages() because preferredLanguages() would add "en" and so put it ahead of
  // "Base". For "de_CH" the result is de_CH, de-CH, de, Base, en.
  for (const auto& language : userLanguages()) {
    appendUnique(folders, language);
    std::size_t separator = language.find_first_of("_-");
    if (separator == std::string::npos) continue;
    std::string other = language;
    for (char& c : other) {
      if (c == '_' || c == '-') c = language[separator] == '_' ? '-' : '_';
    }
    appendUnique(folders, other);
    appendUnique(folders, language.substr(0, separator));
  }
  appendUnique(folders, "Base");
  appendUnique(folders, "en");
  return folders;
}

std::shared_ptr<const NSBundle::Table> NSBundle::tableAtPath(const std::string& path) const {
  std::string report;
  std::shared_ptr<const Table> table;
  {
    // Held through reading and parsing, so that threads asking for the same table at once parse
    // the file a single time.
    std::lock_guard<std::mutex> lock(tablesMutex_);
    auto found = tables_.find(path);
    if (found != tables_.end()) return found->second;
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
      std::ifstream file(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (file.bad() || !file.is_open()) {
        report = "NSBundle: cannot read the strings table " + path;
      } else {
        NSStringsFileContents contents = NSStringsFileParser::parse(bytes);
        if (!contents.errors.empty()) report = describeErrors(path, contents);
        table = std::make_shared<const Table>(std::move(contents.entries));
      }
    }
    // A missing or unreadable file is stored as nullptr too: it is not tried again, and a file
    // added later goes unnoticed by this bundle.
    tables_[path] = table;
  }
  // Reported outside the lock: the log sink may be slow or look things up itself.
  if (!report.empty()) NSLog(report);
  return table;
}

std::string NSBundle::localizedStringForKeyValueTable(const std::string& key,
                                                      const std::string& value,
                                                      const std::string& table) const {
  if (!path_.empty()) {
    std::string file = (table.empty() ? std::string("Localizable") : table) + ".strings";
    std::vector<std::string> places;
    for (const auto& folder : localizationFolders()) {
      places.push_back(path_ + "/" + folder + ".lproj/" + file);
    }
    places.push_back(path_ + "/" + file);
    for (const auto& place : places) {
      std::shared_ptr<const Table> strings = tableAtPath(place);
      if (!strings) continue;
      auto found = strings->find(key);
      // An entry with empty text counts as found, so neither a later folder nor the value replaces
      // it.
      if (found != strings->end()) return found->second;
    }
  }
  return value.empty() ? key : value;
}

std::optional<std::string> NSBundle::pathForResourceOfType(const std::string& name,
                                                           const std::string& type) const {
  if (path_.empty() || name.empty()) return std::nullopt;
  std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
  std::string file = extension.empty() ? name : name + "." + extension;
  // The root comes first here, the reverse of the order for texts. A leading dot in the type is
  // dropped, so "logo" with ".png" or "png" looks for "logo.png".
  std::string atRoot = path_ + "/" + file;
  if (exists(atRoot)) return atRoot;
  for (const auto& folder : localizationFolders()) {
    std::string localized = path_ + "/" + folder + ".lproj/" + file;
    if (exists(localized)) return localized;
  }
  return std::nullopt;
}

std::vector<std::string> NSBundle::localizations() const {
  std::vector<std::string> found;
  std::error_code error;
  if (path_.empty() || !fs::is_directory(path_, error)) return found;
  for (const auto& entry : fs::directory_iterator(path_, error)) {
    if (entry.is_directory(error) && entry.path().extension() == ".lproj" &&
        entry.path().stem() != "Base")
      found.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> NSBundle::preferredLocalizationFromArrayForPreferences(
    const std::vector<std::string>& localizations, const std::vector<std::string>& preferences) {
  if (localizations.empty()) return std::nullopt;
  auto languageOf = [](const std::string& code) {
    return code.substr(0, code.find_first_of("-_"));
  };
  // Both passes run for one preference before the next is tried, so ["de-CH", "en"] against ["en",
  // "de"] gives "de". Only the preference is shortened: "de" doesn't match a localization "de-CH".
  for (const auto& preference : preferences) {
    for (const auto& localization : localizations) {
      if (localization == preference) return localization;
    }
    for (const auto& localization : localizations) {
      if (localization == languageOf(preference)) return localization;
    }
  }
  for (const auto& localization : localizations) {
    if (localization == "en") return localization;
  }
  return localizations.front();
}

std::vector<std::string> NSBundle::preferredLocalizations() const {
  std::vector<std::string> localizations;
  if (path_.empty()) return localizations;
  // The result can hold a region and its language, such as "de_CH" and "de", when the bundle has
  // both folders.
  for (const auto& folder : localizationFolders()) {
    std::error_code error;
    if (folder != "Base" && fs::is_directory(path_ + "/" + folder + ".lproj", error))
      localizations.push_back(folder);
  }
  return localizations;
}

std::string NSBundle::description() const {
  return "NSBundle <" + (path_.empty() ? std::string("empty") : path_) + ">";
}
