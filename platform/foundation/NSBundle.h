#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/foundation/NSObject.h"

// A folder of resources: strings tables in `<language>.lproj` folders and other files. Bundles
// are shared: asking twice for the same folder while the first bundle is alive gives the same
// object, so its parsed tables are shared too.
class NSBundle final : public NSObject {
 public:
  // The folder of the running executable, or the folder set with setMainBundlePath.
  static std::shared_ptr<NSBundle> mainBundle();
  // Replaces the main bundle's folder (tests, the demo); nullopt goes back to the executable's.
  static void setMainBundlePath(std::optional<std::string> path);

  // nullptr unless the path is an existing directory.
  static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
  // The folder of the shared object or executable holding the address (the main bundle for
  // the executable); nullptr when no loaded binary holds it.
  static std::shared_ptr<NSBundle> bundleForCodeAddress(const void* address);
  // The type information of a polymorphic class lives in the binary that defines the class
  // (an executable may hold a copy of a shared library's; it then gives the main bundle).
  template <class T>
  static std::shared_ptr<NSBundle> bundleForClass() {
    return bundleForCodeAddress(&typeid(T));
  }
  // A bundle with no folder: texts fall back to their values or keys, no resource is found.
  static std::shared_ptr<NSBundle> emptyBundle();

  // Empty for the empty bundle.
  const std::string& bundlePath() const { return path_; }

  // The text for the key from `<table>.strings` ("Localizable" when the table is empty),
  // searched in the localized folders in preference order and then at the root; when no table
  // has the key, the value if it is not empty, else the key. Each file is parsed once; a
  // malformed one is reported once through NSLog and its well-formed entries are used.
  std::string localizedStringForKeyValueTable(const std::string& key, const std::string& value,
                                              const std::string& table) const;

  // The path of `name.type` (just `name` when the type is empty) at the root or, failing that,
  // in the localized folders in preference order.
  std::optional<std::string> pathForResourceOfType(const std::string& name,
                                                   const std::string& type) const;

  // The languages the bundle has texts in: the names of its `<language>.lproj` folders, sorted;
  // empty for the empty bundle.
  std::vector<std::string> localizations() const;
  // Of the localizations, the one the preferences (most preferred first) choose: the first
  // preference that one matches exactly or by its language alone ("de-CH" takes "de"), else
  // "en" when there is one, else the first. Empty when there are none.
  static std::optional<std::string> preferredLocalizationFromArrayForPreferences(
      const std::vector<std::string>& localizations, const std::vector<std::string>& preferences);
  // The bundle's `.lproj` folders in the order texts are looked up in them ("Base" left out):
  // the first is the language the bundle's texts are shown in. Empty when it has none of them.
  std::vector<std::string> preferredLocalizations() const;

  // The user's languages, most preferred first, always ending with "en": the override if set,
  // else LANGUAGE (a colon-separated list), else the first of LC_ALL, LC_MESSAGES and LANG that
  // is set. A locale such as "de_DE.UTF-8" gives "de_DE" then "de"; "C" and "POSIX" give none.
  static std::vector<std::string> preferredLanguages();
  static void setPreferredLanguagesOverride(std::optional<std::vector<std::string>> languages);
  static std::optional<std::vector<std::string>> preferredLanguagesOverride();

  std::string description() const override;

 private:
  using Table = std::unordered_map<std::string, std::string>;

  explicit NSBundle(std::string path);

  // The `.lproj` folder names to search, most preferred first, without duplicates.
  static std::vector<std::string> localizationFolders();
  // The parsed table at the path; nullptr when the file does not exist.
  std::shared_ptr<const Table> tableAtPath(const std::string& path) const;

  std::string path_;
  mutable std::mutex tablesMutex_;
  mutable std::map<std::string, std::shared_ptr<const Table>> tables_;
};
