#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSString.h"

class UIViewController;

// Messages for the developer of an application using the SDK: misuse, internal errors. Each
// message is one line, written to standard error unless a sink is installed. The exact texts:
//
//   NVXLogDeveloperMessageImpl("text")
//     "text" (as given: the caller words it)
//   NVXReportErrorInternal(domain, code, subcode, file, line, format, arguments)
//     "LocaraPlaces internal error <domain>.<code>.<subcode> at <file>:<line>: <formatted>"
//   NVXViewControllerLogMissingDelegate(controller)
//     "LocaraPlaces: <controller's class> has no delegate; set one before presenting it, or
//      its results are lost." (one line)
//
// "LocaraPlaces" is NVXLocaraSDKName().

using NVXDeveloperLogSink = std::function<void(const std::string& line)>;

// Replaces the sink and returns the previous one; an empty sink restores standard error.
// Thread-safe; the sink is called outside the SDK's locks, from the thread that logs.
NVXDeveloperLogSink NVXDeveloperLogSetSink(NVXDeveloperLogSink sink);

void NVXLogDeveloperMessageImpl(const std::string& message);

// An internal failure that the SDK survived but its developers should hear of. The numbers
// locate it: an error domain and code with a finer subcode, and the source file's number and
// line. The format is NSStringWithFormat's, with the arguments already made strings.
void NVXReportErrorInternal(int domain, int code, int subcode, int file, int line,
                            const std::string& format, const std::vector<std::string>& arguments);

// The same with arguments of any kind NSFormatArgument takes.
template <class... Args>
requires(sizeof...(Args) > 0) && requires(const Args&... args) {
  (NSFormatArgument(args), ...);
}
void NVXReportErrorInternal(int domain, int code, int subcode, int file, int line,
                            const std::string& format, const Args&... args) {
  NVXReportErrorInternal(domain, code, subcode, file, line, format,
                         std::vector<std::string>{NSFormatArgument(args)...});
}

// A controller was presented without the delegate that receives its results.
void NVXViewControllerLogMissingDelegate(const UIViewController& controller);
