/*
 * Builds immutable error values and words their texts: the localized texts come from the user
 * information when it has them, and the full description builds on the localized one.
 */
#include "platform/foundation/NSError.h"

#include <utility>

const std::string NSLocalizedDescriptionKey = "NSLocalizedDescription";
const std::string NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";

NSError::NSError(std::string domain, int64_t code, NSErrorUserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

std::shared_ptr<const NSError> NSError::errorWithDomainCodeUserInfo(std::string domain,
                                                                    int64_t code,
                                                                    NSErrorUserInfo userInfo) {
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<const NSError>(new NSError(std::move(domain), code, std::move(userInfo)));
}

std::string NSError::localizedDescription() const {
  auto it = userInfo_.find(NSLocalizedDescriptionKey);
  // An entry that is present but empty is returned as it is.
  if (it != userInfo_.end()) return it->second;
  // Domain "Net" with code -3 ends in "(Net error -3.)".
  return "The operation couldn\u2019t be completed. (" + domain_ + " error " +
         std::to_string(code_) + ".)";
}

std::string NSError::localizedFailureReason() const {
  auto it = userInfo_.find(NSLocalizedFailureReasonErrorKey);
  return it != userInfo_.end() ? it->second : std::string();
}

std::string NSError::description() const {
  std::string text = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" +
                     localizedDescription() + "\" UserInfo={";
  bool first = true;
  // The map iterates in key order, so equal errors give equal text.
  for (const auto& [key, value] : userInfo_) {
    if (!first) text += ", ";
    first = false;
    text += key + "=" + value;
  }
  return text + "}";
}
