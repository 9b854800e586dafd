#pragma once

#include <cstdint>
#include <string>

// Makes a configured language the one the SDK's texts are looked up in (the picker's strings
// and the places library's, which include the country names of addresses) for as long as the
// scope lives. Scopes nest: the newest living one wins, and when the last goes the languages
// return to what they were before the first. Main thread only, like the pickers that hold them.
class NVXPickerLanguageScope {
 public:
  explicit NVXPickerLanguageScope(std::string language);
  ~NVXPickerLanguageScope();
  NVXPickerLanguageScope(const NVXPickerLanguageScope&) = delete;
  NVXPickerLanguageScope& operator=(const NVXPickerLanguageScope&) = delete;

 private:
  uint64_t id_;
};
