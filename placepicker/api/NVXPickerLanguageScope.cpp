/*
 * Keeps a process-wide list of the living language scopes and sets the bundle's language override
 * to the newest one's language. Each scope finds its own entry again by ID, so scopes may end in
 * any order: with "de" then "fr" living, ending "de" leaves "fr" in force.
 */
#include "placepicker/api/NVXPickerLanguageScope.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/NSBundle.h"

namespace {

struct ActiveLanguages {
  std::vector<std::pair<uint64_t, std::string>> scopes;
  // The override before the first scope, put back after the last.
  std::optional<std::vector<std::string>> before;
  uint64_t nextID = 1;
};

ActiveLanguages& active() {
  static ActiveLanguages languages;
  return languages;
}

}  // namespace

NVXPickerLanguageScope::NVXPickerLanguageScope(std::string language) {
  ActiveLanguages& languages = active();
  // Must be read before the override is set below, or the scope's own language would be put back
  // at the end.
  if (languages.scopes.empty()) languages.before = NSBundle::preferredLanguagesOverride();
  id_ = languages.nextID++;
  NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{language});
  languages.scopes.emplace_back(id_, std::move(language));
}

NVXPickerLanguageScope::~NVXPickerLanguageScope() {
  ActiveLanguages& languages = active();
  auto& scopes = languages.scopes;
  scopes.erase(std::remove_if(scopes.begin(), scopes.end(),
                              [this](const auto& scope) { return scope.first == id_; }),
               scopes.end());
  if (scopes.empty()) {
    NSBundle::setPreferredLanguagesOverride(std::move(languages.before));
    // A moved-from optional still holds a value, so it is emptied explicitly.
    languages.before.reset();
  } else {
    NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{scopes.back().second});
  }
}
