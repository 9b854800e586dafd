#pragma once

#include <cstdint>
#include <string>

class UIView;

// Texts for screen readers that the picker shows nowhere else, from the table
// "VorlenPlacePickerAccessibility" of the picker's bundle (its display texts keep their own
// table, NVXPlacePickerStringID).
inline constexpr const char* kNVXPlacePickerAccessibilityTableName =
    "VorlenPlacePickerAccessibility";
inline constexpr const char* kNVXPinAccessibilityLabelKey = "PlacePickerPinAccessibilityLabel";

// The text of the key in the user's language.
std::string NVXPlacePickerAccessibilityText(const std::string& key);

// Makes the view one element for screen readers, read as the key's text, with the traits.
void NVXMakePlacePickerAccessibilityElement(UIView& view, const std::string& key, uint64_t traits);
