/*
 * Checks the fields and text that errors, exceptions and the %@ formatter hand back. An error's
 * description is assembled from its domain, code and user info. The formatter test compares
 * against that same description, so a change of its layout shows in the first test alone.
 */
#include "platform/foundation/NSError.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSString.h"

TEST(NSError, KeepsDomainCodeAndFailureReasonAndDescribesThem) {
  auto error = NSError::errorWithDomainCodeUserInfo(
      "com.example.Domain", -3, {{NSLocalizedFailureReasonErrorKey, "Bad input."}});
  EXPECT_EQ(error->domain(), "com.example.Domain");
  EXPECT_EQ(error->code(), -3);
  EXPECT_EQ(error->localizedFailureReason(), "Bad input.");
  // No localized description was given, so the quoted sentence is made from domain and code:
  // com.example.Domain and -3 end it with "(com.example.Domain error -3.)".
  EXPECT_EQ(error->description(),
            "Error Domain=com.example.Domain Code=-3 \"The operation couldn\u2019t be completed. "
            "(com.example.Domain error -3.)\" UserInfo={NSLocalizedFailureReason=Bad input.}");

  auto bare = NSError::errorWithDomainCodeUserInfo("d", 7);
  EXPECT_TRUE(bare->userInfo().empty());
  EXPECT_EQ(bare->localizedFailureReason(), "");
}

TEST(NSException, CarriesNameAndReason) {
  try {
    NSException::raise("NVXThreadException", "The API method must be called from the main thread");
    FAIL() << "raise returned";
  } catch (const NSException& e) {
    EXPECT_EQ(e.name(), "NVXThreadException");
    EXPECT_EQ(e.reason(), "The API method must be called from the main thread");
    EXPECT_STREQ(e.what(),
                 "NVXThreadException: The API method must be called from the main thread");
  }
}

TEST(NSStringWithFormat, FillsPlaceholdersInOrder) {
  auto error = NSError::errorWithDomainCodeUserInfo("d", 1);
  EXPECT_EQ(NSStringWithFormat("Locara API error: %@", error->description()),
            "Locara API error: " + error->description());
  EXPECT_EQ(NSStringWithFormat("%@ and %@, %d%%", "a", std::string("b"), 5), "a and b, 5%");
  // One argument for two placeholders: the second must come out as (null) and not read past the
  // arguments.
  EXPECT_EQ(NSStringWithFormat("%@ %@", "only"), "only (null)");
  std::shared_ptr<NSError> none;
  EXPECT_EQ(NSStringWithFormat("<%@>", none), "<(null)>");
  EXPECT_EQ(NSStringWithFormat("100% sure"), "100% sure");
}
