#pragma once

#include <map>
#include <string>

// English country names by ISO 3166-1 alpha-2 code, from ICU's locale data ("CH" ->
// "Switzerland", "XK" -> "Kosovo"). Looked up once per code.
class NVXCountryNames {
 public:
  // The name, or the code itself when ICU knows no name for it.
  const std::string& englishNameForCode(const std::string& code);

 private:
  std::map<std::string, std::string> names_;
};
