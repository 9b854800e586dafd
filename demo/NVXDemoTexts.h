#pragma once

#include <optional>
#include <string>

// The demo program's own texts (its window's title), from "PlacePickerDemo.bundle"
// (demo/resources; beside the program when installed), in the user's language.
std::string NVXDemoLocalizedString(const std::string& key);

// Whether the picker has texts in the language asked for: empty when it has, else a line
// telling the person which language the texts show in instead and which there are.
std::string NVXDemoLanguageProblem(const std::string& language);
