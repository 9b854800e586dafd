// Feeds arbitrary bytes to the strings-table parser. Besides crashes, sanitizer reports and
// hangs, it checks what every result must satisfy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/NSStringsFileParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  NSStringsFileContents contents = NSStringsFileParser::parse(bytes);
  if (contents.errors.size() > NSStringsFileParser::kMaxListedErrors + 1) std::abort();
  // Every line break is at least one byte, so no error can lie beyond line size + 1.
  for (const auto& error : contents.errors) {
    if (error.line == 0 || error.line > size + 1 || error.reason.empty()) std::abort();
  }
  // Parsing is deterministic.
  if (NSStringsFileParser::parse(bytes).entries != contents.entries) std::abort();
  return 0;
}
