/*
 * Fills a printf-like format in one pass from left to right, each conversion taking the next
 * argument whatever its letter. Missing arguments print as "(null)" and surplus ones are ignored.
 */
#include "platform/foundation/NSString.h"

std::string NSStringFromFormatArguments(std::string_view format,
                                        const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(format.size() + 32);
  std::size_t next = 0;
  auto take = [&]() -> const std::string& {
    static const std::string kNull = "(null)";
    return next < arguments.size() ? arguments[next++] : kNull;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    if (format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    // Length modifiers carry no meaning here: every argument is already text.
    while (j < format.size() && (format[j] == 'l' || format[j] == 'z' || format[j] == 'h'))
      ++j;
    if (j < format.size() &&
        std::string_view("@diufgs").find(format[j]) != std::string_view::npos) {
      // For example, "%ld%%" with the argument "5" gives "5%".
      out += take();
      i = j;
      continue;
    }
    // Only the percent sign is copied and the index stays put, so "%5d" comes out unchanged and
    // uses up no argument.
    out += c;  // not a conversion: keep the text as written
  }
  return out;
}
