// Requests the server refuses, and the ones it answers, through HTTP on loopback.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/services/PlacesClusterTestCase.h"
#include "tests/services/TestPlacesServer.h"

namespace {

using json = nlohmann::json;

// Gives the code from the error body, or a phrase saying what was there instead. No real code
// equals such a phrase, so a comparison fails with a readable message where reading the JSON
// directly could throw.
std::string errorCode(const httplib::Result& result) {
  if (!result) return "no answer";
  auto body = json::parse(result->body, nullptr, false);
  if (!body.is_object() || !body.contains("error")) return "no error body: " + result->body;
  return body["error"]["code"].get<std::string>();
}

class PlacesServerRequestsTest : public PlacesClusterTestCase {};

TEST_F(PlacesServerRequestsTest, HealthAndReadinessNeedNoKey) {
  TestPlacesServer server(options());
  // The second argument, false, sends the request without the client key.
  auto health = server.get("/healthz", false);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(json::parse(health->body)["status"], "ok");
  auto ready = server.get("/readyz", false);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  EXPECT_EQ(json::parse(ready->body)["status"], "ready");
}

TEST_F(PlacesServerRequestsTest, KeysAreChecked) {
  TestPlacesServer server(options());
  auto missing = server.get("/v1/snap?lat=47.37&lon=8.54", false);
  ASSERT_TRUE(missing);
  // No key at all is 401, while a key the server does not know is 403.
  EXPECT_EQ(missing->status, 401);
  EXPECT_EQ(errorCode(missing), "unauthorized");

  auto client = server.client();
  // Sent through a plain client, because server.get would add the key the server accepts.
  auto unknown = client.Get("/v1/snap?lat=47.37&lon=8.54", {{"X-Client-Key", "guess"}});
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 403);
  EXPECT_EQ(errorCode(unknown), "forbidden");

  auto known = server.get("/v1/snap?lat=47.37&lon=8.54");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->status, 200);
}

TEST_F(PlacesServerRequestsTest, BadParametersAre400) {
  TestPlacesServer server(options());
  // Each target breaks one rule: a parameter missing, given twice or empty; a number with other
  // text around it, not finite, or out of range, where 1e999 overflows a double; a limit just
  // outside 1 to 20; bounds with sides missing or south above north; a type with a capital or a
  // semicolon; an ID holding a NUL byte.
  const char* targets[] = {
      "/v1/snap",                           "/v1/snap?lat=47.37",
      "/v1/snap?lat=abc&lon=8",             "/v1/snap?lat=NaN&lon=8",
      "/v1/snap?lat=inf&lon=8",             "/v1/snap?lat=90.5&lon=8",
      "/v1/snap?lat=47&lon=-180.01",        "/v1/snap?lat=47&lat=48&lon=8",
      "/v1/snap?lat=%2047&lon=8",           "/v1/snap?lat=47&lon=8&source=indoor",
      "/v1/nearby?lat=1e999&lon=8",         "/v1/search",
      "/v1/search?q=",                      "/v1/search?q=zur&limit=0",
      "/v1/search?q=zur&limit=21",          "/v1/search?q=zur&limit=2x",
      "/v1/search?q=zur&south=47",          "/v1/search?q=zur&south=48&west=8&north=47&east=9",
      "/v1/search?q=zur&type=Airport",      "/v1/search?q=zur&type=a%3Bb",
      "/v1/search?q=a&q=b",                 "/v1/places/a%00b",
  };
  for (const char* target : targets) {
    auto result = server.get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 400) << target << " " << result->body;
    EXPECT_EQ(errorCode(result), "invalid_request") << target;
  }
  // One character above 200, in plain letters, so only the length can be the reason.
  auto tooLong = server.get("/v1/search?q=" + std::string(201, 'a'));
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 400);
}

TEST_F(PlacesServerRequestsTest, UnknownPathsAndMethodsAreRefused) {
  TestPlacesServer server(options());
  // The key is sent, so these get 404 and not 401. "/v1/places/" has an empty ID and counts as an
  // unknown path, not as a bad parameter.
  for (const char* target : {"/", "/v1", "/v1/snapx", "/v2/snap", "/v1/places/", "/etc/passwd"}) {
    auto result = server.get(target);
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(result->status, 404) << target;
    EXPECT_EQ(errorCode(result), "not_found") << target;
  }
  auto client = server.client();
  httplib::Headers key{{"X-Client-Key", TestPlacesServer::kKey}};
  // The path and its parameters are good, so only the method is at fault. A 405 must also name the
  // method that is allowed.
  auto deleted = client.Delete("/v1/snap?lat=1&lon=1", key);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 405);
  EXPECT_EQ(deleted->get_header_value("Allow"), "GET");
  auto getSessions = client.Get("/v1/sessions", key);
  ASSERT_TRUE(getSessions);
  EXPECT_EQ(getSessions->status, 405);
  EXPECT_EQ(getSessions->get_header_value("Allow"), "POST");
  auto postSnap = client.Post("/v1/snap?lat=1&lon=1", key, "", "application/json");
  ASSERT_TRUE(postSnap);
  EXPECT_EQ(postSnap->status, 405);

  // A method no client library sends, and a request that is not HTTP at all.
  for (const char* raw : {"BREW /v1/snap HTTP/1.1\r\nHost: x\r\n\r\n", "GARBAGE\r\n\r\n"}) {
    std::string answer = rawExchange(server.port(), raw);
    // rfind from position 0 can match only at the start, so 0 means the answer begins with this
    // text. Any 4xx status will do.
    EXPECT_EQ(answer.rfind("HTTP/1.1 4", 0), 0u) << raw << " -> " << answer;
    EXPECT_EQ(answer.rfind("HTTP/1.1 2", 0), std::string::npos) << answer;
  }
}

TEST_F(PlacesServerRequestsTest, OversizedRequestsAreRefused) {
  TestPlacesServer server(options());
  auto client = server.client();
  httplib::Headers key{{"X-Client-Key", TestPlacesServer::kKey}};

  // Posted to the path that takes POST, so that the refusal is for the 5,000 bytes and not for the
  // method.
  auto body = client.Post("/v1/sessions", key, std::string(5000, 'x'), "text/plain");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->status, 413);
  EXPECT_EQ(errorCode(body), "too_large");

  // The query itself is a good one; the padding alone takes the address past what the server
  // reads.
  auto uri = server.get("/v1/search?q=zur&pad=" + std::string(9000, 'a'));
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->status, 414);

  httplib::Headers many = key;
  // Twelve headers of 1,000 characters under different names add some 12,000 bytes, though none is
  // long by itself.
  for (int i = 0; i < 12; ++i) many.emplace("X-Pad-" + std::to_string(i), std::string(1000, 'p'));
  auto headers = client.Get("/v1/snap?lat=1&lon=1", many);
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->status, 431);
  EXPECT_EQ(errorCode(headers), "too_large");
}

TEST_F(PlacesServerRequestsTest, RateLimitAnswers429WithRetryAfter) {
  // this-> is needed: the new variable is already in scope in its own initializer and hides the
  // method of the same name.
  auto options = this->options();
  options.ratePerSecond = 1;
  // The bucket starts full with three tokens, so three requests pass and the fourth finds none.
  options.burst = 3;
  // The clock stands still, so no token comes back during the test.
  options.clock = [] { return 1000.0; };
  TestPlacesServer server(options);
  for (int i = 0; i < 3; ++i) {
    auto result = server.get("/v1/snap?lat=47.37&lon=8.54");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << i;
  }
  auto limited = server.get("/v1/snap?lat=47.37&lon=8.54");
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(errorCode(limited), "rate_limited");
  // The wait is given in whole seconds and may not be 0, which would invite a retry at once. A
  // missing header makes stoi throw, which fails the test too.
  EXPECT_GE(std::stoi(limited->get_header_value("Retry-After")), 1);
  // Each key has its own bucket.
  auto client = server.client();
  // This key must be among those the server accepts, or the answer would be 403.
  auto other = client.Get("/v1/snap?lat=47.37&lon=8.54", {{"X-Client-Key", "other-key"}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
}

TEST_F(PlacesServerRequestsTest, SessionsAreCountedAgainstTheDailyQuota) {
  auto options = this->options();
  options.sessionsPerDay = 2;
  TestPlacesServer server(options);
  auto client = server.client();
  httplib::Headers key{{"X-Client-Key", TestPlacesServer::kKey}};
  for (int i = 0; i < 2; ++i) {
    auto counted = client.Post("/v1/sessions", key, "", "application/json");
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->status, 204);
    // 204 means no content, so a body here would break HTTP.
    EXPECT_TRUE(counted->body.empty());
  }
  // The third session goes over the quota of two. It shares status and code with the rate limit,
  // so those two do not tell a client which limit it met.
  auto spent = client.Post("/v1/sessions", key, "", "application/json");
  ASSERT_TRUE(spent);
  EXPECT_EQ(spent->status, 429);
  EXPECT_EQ(errorCode(spent), "rate_limited");
}

TEST_F(PlacesServerRequestsTest, PlaceDetailsAndThePlacesAroundIt) {
  TestPlacesServer server(options());
  // The colon is escaped here and plain in the request for the places around it; both must reach
  // the same place.
  auto place = server.get("/v1/places/geonames%3A2657896");
  ASSERT_TRUE(place);
  ASSERT_EQ(place->status, 200) << place->body;
  auto body = json::parse(place->body);
  EXPECT_EQ(body["id"], "geonames:2657896");
  EXPECT_EQ(body["name"], "Zürich");
  EXPECT_TRUE(body["types"].is_array());
  EXPECT_FALSE(body["attributions"].empty());

  auto around = server.get("/v1/places/geonames:2657896/nearby");
  ASSERT_TRUE(around);
  ASSERT_EQ(around->status, 200);
  auto likelihoods = json::parse(around->body)["likelihoods"];
  EXPECT_FALSE(likelihoods.empty());
  for (const auto& likelihood : likelihoods) {
    // The place asked about is left out of its own neighbours.
    EXPECT_NE(likelihood["place"]["id"], "geonames:2657896");
    EXPECT_GT(likelihood["likelihood"].get<double>(), 0);
  }

  // Well formed but not in the table, hence 404, where the ID with a NUL byte gets 400.
  auto unknown = server.get("/v1/places/geonames:0");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(errorCode(unknown), "not_found");
  // An unknown place is an error here too, not an empty list of neighbours.
  auto unknownNearby = server.get("/v1/places/geonames:0/nearby");
  ASSERT_TRUE(unknownNearby);
  EXPECT_EQ(unknownNearby->status, 404);
}

}  // namespace
