/*
 * Throws misuse errors by name and reason, with the text for what() put together in advance.
 */
#include "platform/foundation/NSException.h"

#include <utility>

const std::string NSInvalidArgumentException = "NSInvalidArgumentException";
const std::string NSRangeException = "NSRangeException";
const std::string NSInternalInconsistencyException = "NSInternalInconsistencyException";

// what_ reads the members, since the parameters have already been moved from.
NSException::NSException(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)), what_(name_ + ": " + reason_) {}

void NSException::raise(const std::string& name, const std::string& reason) {
  throw NSException(name, reason);
}
