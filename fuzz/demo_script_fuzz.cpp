// The demo's script files: any bytes must give commands or a message for the first bad line,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "demo/NVXDemoScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NVXDemoScriptParser::parseText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
