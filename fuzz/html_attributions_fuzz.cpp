// libFuzzer target for NVXConvertHTMLArrayToAttributedString: the input is split into
// attribution fragments at each 0x1F byte (any other byte, NUL included, stays in a fragment).
// Checks that the result's runs cover its text and that every link is a safe one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "sdk/places/NVXHTMLAttributions.h"

namespace {

bool startsWithSafeScheme(const std::string& link) {
  std::string lower;
  for (char c : link.substr(0, 8))
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.starts_with("http:") || lower.starts_with("https:") || lower.starts_with("mailto:");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    NSLogSetSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fragments;
  for (std::size_t start = 0;;) {
    std::size_t end = input.find('\x1F', start);
    fragments.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  auto text = NVXConvertHTMLArrayToAttributedString(fragments);
  std::size_t covered = 0;
  for (const auto& run : text->runs()) {
    if (run.range.location != covered) std::abort();
    covered = run.range.end();
    if (run.attributes.link && !startsWithSafeScheme(*run.attributes.link)) std::abort();
  }
  if (covered != text->length()) std::abort();

  for (const auto& fragment : fragments) {
    std::string link = NVXSafeLinkForHref(fragment);
    if (!link.empty() && !startsWithSafeScheme(link)) std::abort();
  }
  return 0;
}
