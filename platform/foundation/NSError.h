#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

// String keys to string values; the keys the platform defines are below.
using NSErrorUserInfo = std::map<std::string, std::string>;

extern const std::string NSLocalizedDescriptionKey;
extern const std::string NSLocalizedFailureReasonErrorKey;

// An immutable error value: a domain, a signed code and a user-information dictionary.
// Errors are shared as std::shared_ptr<const NSError> and handed on as the same object.
class NSError final : public NSObject {
 public:
  static std::shared_ptr<const NSError> errorWithDomainCodeUserInfo(std::string domain,
                                                                    int64_t code,
                                                                    NSErrorUserInfo userInfo = {});

  const std::string& domain() const { return domain_; }
  int64_t code() const { return code_; }
  const NSErrorUserInfo& userInfo() const { return userInfo_; }

  // The description in the user information, or the platform's generic sentence.
  std::string localizedDescription() const;
  // The failure reason in the user information, or empty.
  std::string localizedFailureReason() const;
  // Error Domain=<domain> Code=<code> "<localized description>" UserInfo={key=value, ...}
  std::string description() const override;

 private:
  NSError(std::string domain, int64_t code, NSErrorUserInfo userInfo);

  std::string domain_;
  int64_t code_;
  NSErrorUserInfo userInfo_;
};
