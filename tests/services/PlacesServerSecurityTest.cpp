// Hostile text reaches the database only as bound parameters: whatever q and the place ID
// hold, the answer is a well-formed refusal or a well-formed list, and the data is untouched.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/services/PlacesClusterTestCase.h"
#include "tests/services/TestPlacesServer.h"

namespace {

using json = nlohmann::json;

// One case for both loops below. The name only labels failure messages. The status is what the
// search must answer; the place lookup ignores it and accepts 404 or 400 for each text.
struct Hostile {
  const char* name;
  std::string text;
  // 400 for text that is not clean UTF-8 or too long, else 200.
  int status;
};

// The length limit counts bytes and includes its bound: 200 letters pass, 201 are refused. The nul
// case passes its length, 4, to std::string, because building from the bare literal would stop at
// the zero byte and leave a harmless "zu".
std::vector<Hostile> hostileTexts() {
  return {
      {"sql comment", "zur'; DROP TABLE places; --", 200},
      {"sql tautology", "x' OR '1'='1", 200},
      {"sql union", "a' UNION SELECT place_id, name FROM places --", 200},
      {"dollar quote", "$$; DELETE FROM places; $$", 200},
      {"backslash", "zur\\", 200},
      {"backslashes and quotes", "\\'\\'\"\\", 200},
      {"lone quote", "'", 200},
      {"fts operators", "zur & !a | (b <-> c)", 200},
      {"fts prefix and weight", "zur:* & a:AB", 200},
      {"fts parentheses", "((((((", 200},
      {"fts phrase", "<1> <-> <2>", 200},
      {"only punctuation", "!&|():*'", 200},
      {"like wildcards", "%_%", 200},
      {"regex", ".*[a-z]+$", 200},
      {"unicode", "Zürich 東京 \u0645\u0635\u0631", 200},
      {"combining accents", "Zu\xcc\x88rich", 200},
      {"emoji", "\xf0\x9f\x98\x80", 200},
      {"200 bytes", std::string(200, 'a'), 200},
      {"201 bytes", std::string(201, 'a'), 400},
      {"nul", std::string("zu\0r", 4), 400},
      {"invalid utf-8", "zur\xff\xfe", 400},
      {"overlong slash", "\xc0\xaf", 400},
      {"surrogate", "\xed\xa0\x80", 400},
      {"truncated sequence", "z\xe6\x9d", 400},
  };
}

class PlacesServerSecurityTest : public PlacesClusterTestCase {
 protected:
  // A skip in the base's SetUp only returns from that function, so it has to be checked here
  // before options() is used to build a server.
  void SetUp() override {
    PlacesClusterTestCase::SetUp();
    if (IsSkipped()) return;
    server_ = std::make_unique<TestPlacesServer>(options());
  }
  // Built anew for each test and stopped when the fixture object goes; null when the test was
  // skipped.
  std::unique_ptr<TestPlacesServer> server_;
};

TEST_F(PlacesServerSecurityTest, HostileSearchTextIsOnlyEverAParameter) {
  for (const auto& hostile : hostileTexts()) {
    httplib::Params params{{"q", hostile.text}, {"south", "47"}, {"west", "8"},
                           {"north", "48"},     {"east", "9"}};
    // Percent-encodes the values, so an & or a zero byte inside the text arrives as part of q
    // instead of splitting the query.
    std::string target = "/v1/search?" + httplib::detail::params_to_query_str(params);
    auto result = server_->get(target);
    ASSERT_TRUE(result) << hostile.name;
    EXPECT_EQ(result->status, hostile.status) << hostile.name << ": " << result->body;
    // With exceptions turned off, a malformed body gives a discarded value, and the failure can
    // then name the case that caused it.
    auto body = json::parse(result->body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << hostile.name << ": " << result->body;
    if (hostile.status == 200) {
      ASSERT_TRUE(body["places"].is_array()) << hostile.name;
      EXPECT_LE(body["places"].size(), 20u);
    } else {
      EXPECT_EQ(body["error"]["code"], "invalid_request") << hostile.name;
    }
  }
  // Checked once after the whole loop. countPlaces() gives 0 when its query fails, so a dropped
  // table shows up here as well as deleted rows.
  EXPECT_EQ(cluster_->countPlaces("primary"), cluster_->fixturePlaceCount());
}

TEST_F(PlacesServerSecurityTest, HostilePlaceIDsAreLookedUpAsText) {
  for (const auto& hostile : hostileTexts()) {
    // Encoding keeps spaces, percent signs and question marks inside the one path segment that
    // holds the ID.
    std::string target = "/v1/places/" + httplib::detail::encode_query_param(hostile.text);
    auto result = server_->get(target);
    ASSERT_TRUE(result) << hostile.name;
    // Nothing hostile is a place's ID: not found, or refused when it is not clean text.
    EXPECT_TRUE(result->status == 404 || result->status == 400) << hostile.name << " "
                                                                  << result->status;
    auto body = json::parse(result->body, nullptr, false);
    // A discarded parse result is not an object either, so this covers malformed JSON too.
    ASSERT_TRUE(body.is_object()) << hostile.name << ": " << result->body;
    EXPECT_TRUE(body.contains("error"));
  }
  EXPECT_EQ(cluster_->countPlaces("primary"), cluster_->fixturePlaceCount());
}

// Here "zür" is only the beginning of the stored name, so the match has to survive both the
// punctuation and the missing letters.
TEST_F(PlacesServerSecurityTest, APunctuatedNameStillMatchesItsWords) {
  // The parser splits hostile text into plain words; real words in it still match.
  auto result = server_->get("/v1/search?q=" + httplib::detail::encode_query_param("zür'&|!"));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  auto places = json::parse(result->body)["places"];
  // Indexing an empty mutable json array would add a null element instead of failing, so emptiness
  // is ruled out first.
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places[0]["name"], "Zürich");
}

}  // namespace
