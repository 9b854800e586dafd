#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/NSObject.h"

// Text formatting in the platform's style. "%@" takes the next argument's description
// (strings as they are, objects through description(), empty pointers as "(null)"); "%d",
// "%ld", "%lld", "%i" and "%u" take integers, "%f" and "%g" numbers, and "%%" is a percent sign.
// A missing argument formats as "(null)".
std::string NSStringFromFormatArguments(std::string_view format,
                                        const std::vector<std::string>& arguments);

inline std::string NSFormatArgument(const std::string& value) {
  return value;
}
inline std::string NSFormatArgument(std::string_view value) {
  return std::string(value);
}
inline std::string NSFormatArgument(const char* value) {
  return value ? value : "(null)";
}
inline std::string NSFormatArgument(const NSObject* object) {
  return object ? object->description() : "(null)";
}
template <class T>
requires std::is_base_of_v<NSObject, T> std::string NSFormatArgument(
    const std::shared_ptr<T>& object) {
  return NSFormatArgument(static_cast<const NSObject*>(object.get()));
}
template <class T>
requires std::is_arithmetic_v<T> std::string NSFormatArgument(T value) {
  return std::to_string(value);
}

template <class... Args>
std::string NSStringWithFormat(std::string_view format, const Args&... args) {
  return NSStringFromFormatArguments(format, {NSFormatArgument(args)...});
}
