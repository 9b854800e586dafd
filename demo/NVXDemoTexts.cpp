/*
 * Looks up the demo's own texts in its bundle, and checks a requested language against the
 * languages the picker's resources hold.
 */
#include "demo/NVXDemoTexts.h"

#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSOnce.h"
#include "platform/foundation/NSResourceBundleLocator.h"

#ifndef NVX_DEMO_RESOURCE_SEARCH_PATHS
#define NVX_DEMO_RESOURCE_SEARCH_PATHS ""
#endif

namespace {

std::shared_ptr<NSBundle> demoBundle() {
  // The bundle is located on the first call only; later calls share it.
  static dispatch_once_t once;
  static std::shared_ptr<NSBundle> bundle;
  dispatch_once(once, [] {
    bundle = NSResourceBundleLocator::bundleOrEmpty(
        "PlacePickerDemo.bundle", NSBundle::mainBundle(), "", NVX_DEMO_RESOURCE_SEARCH_PATHS,
        "placepicker-demo", "its window's title stays English");
  });
  return bundle;
}

}  // namespace

std::string NVXDemoLocalizedString(const std::string& key) {
  return demoBundle()->localizedStringForKeyValueTable(key, "", "PlacePickerDemo");
}

std::string NVXDemoLanguageProblem(const std::string& language) {
  // Asks the picker's bundle, not the demo's, since the message is about the picker's texts.
  auto available = NVXPlacePickerResources::sharedResources()->bundle()->localizations();
  auto chosen = NSBundle::preferredLocalizationFromArrayForPreferences(available, {language});
  std::string base = language.substr(0, language.find_first_of("-_"));
  // A match on the language without its region is good enough: "de-AT" has the base "de", so a
  // chosen "de" raises no message. Any other choice is a fallback the person is told about.
  if (chosen && (*chosen == language || *chosen == base)) return {};
  std::string list;
  for (const auto& localization : available)
    list += (list.empty() ? "" : ", ") + localization;
  // With no choice at all the message says the keys themselves show.
  return "--language " + language + ": the picker has no texts in that language, so they show in " +
         chosen.value_or("their keys") + " (it has " + (list.empty() ? "none" : list) + ")";
}
