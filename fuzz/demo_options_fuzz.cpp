// The demo's command line: the input's NUL-separated parts are the arguments. Any of them must
// give options or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/NVXDemoOptionsParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  NVXDemoOptionsParser::parseArguments(arguments);
  return 0;
}
