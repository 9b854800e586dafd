/*
 * Reads screen-reader texts from the picker's bundle and puts them on views. The label is looked
 * up once, when the view is set up, and stored there as plain text.
 */
#include "placepicker/resources/NVXPlacePickerAccessibility.h"

#include "placepicker/resources/NVXPlacePickerResources.h"
#include "platform/uikit/UIView.h"

std::string NVXPlacePickerAccessibilityText(const std::string& key) {
  return NVXPlacePickerResources::sharedResources()->bundle()->localizedStringForKeyValueTable(
      key, "", kNVXPlacePickerAccessibilityTableName);
}

void NVXMakePlacePickerAccessibilityElement(UIView& view, const std::string& key, uint64_t traits) {
  view.setIsAccessibilityElement(true);
  view.setAccessibilityLabel(NVXPlacePickerAccessibilityText(key));
  view.setAccessibilityTraits(traits);
}
