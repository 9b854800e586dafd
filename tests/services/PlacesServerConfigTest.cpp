// The server's settings: what is required, what is refused, and keys from a file.

#include <gtest/gtest.h>

#include "services/places/PlacesServerConfig.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

TEST(PlacesServerConfigTest, ReadsEverySetting) {
  TemporaryFolder folder;
  // Four shapes of line are tried: a whole-line comment, a bare key, an empty line, and a key with
  // spaces around it and a comment after it. Just "alpha" and "beta" may come out.
  std::string keys = folder.write("keys", "# comment\nalpha\n\n  beta  # trailing\n");
  auto config = PlacesServerConfig::fromSettings({
      {"NVX_PLACES_LISTEN", "0.0.0.0:9000"},
      {"NVX_PLACES_PRIMARY", "host=/run/db dbname=places"},
      {"NVX_PLACES_REPLICAS", "host=a dbname=places | host=b dbname=places"},
      {"NVX_PLACES_KEYS_FILE", keys},
      {"NVX_PLACES_KEYS", "gamma"},
      {"NVX_PLACES_RATE", "2.5"},
      {"NVX_PLACES_SESSIONS_PER_DAY", "10"},
  });
  EXPECT_EQ(config.host, "0.0.0.0");
  EXPECT_EQ(config.port, 9000);
  // The list is split at "|" and trimmed around it, while the space inside each connection string
  // stays.
  EXPECT_EQ(config.replicas, (std::vector<std::string>{"host=a dbname=places", "host=b dbname=places"}));
  // The comparison minds the order: keys from the file come first, then those of NVX_PLACES_KEYS.
  EXPECT_EQ(config.keys, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_DOUBLE_EQ(config.ratePerSecond, 2.5);
  EXPECT_EQ(config.sessionsPerDay, 10);
}

TEST(PlacesServerConfigTest, RefusesMissingAndMalformedSettings) {
  const Settings base = {{"NVX_PLACES_PRIMARY", "host=x"}, {"NVX_PLACES_KEYS", "k"}};
  struct Case {
    const char* name;
    Settings change;
    const char* mentioned;
  } cases[] = {
      {"no primary", {{"NVX_PLACES_PRIMARY", " "}}, "NVX_PLACES_PRIMARY"},
      {"no keys", {{"NVX_PLACES_KEYS", ","}}, "client keys"},
      {"keys file missing", {{"NVX_PLACES_KEYS_FILE", "/nonexistent/keys"}}, "NVX_PLACES_KEYS_FILE"},
      {"rate not a number", {{"NVX_PLACES_RATE", "fast"}}, "NVX_PLACES_RATE"},
      {"rate zero", {{"NVX_PLACES_RATE", "0"}}, "NVX_PLACES_RATE"},
      {"port too big", {{"NVX_PLACES_LISTEN", "127.0.0.1:70000"}}, "NVX_PLACES_LISTEN"},
      {"no port", {{"NVX_PLACES_LISTEN", "127.0.0.1"}}, "NVX_PLACES_LISTEN"},
      {"threads zero", {{"NVX_PLACES_THREADS", "0"}}, "NVX_PLACES_THREADS"},
  };
  for (const auto& c : cases) {
    Settings settings = base;
    // The change goes after the base, so a setting may be there twice. "no primary" holds "host=x"
    // and then " ", and is refused only if the later entry counts.
    settings.insert(settings.end(), c.change.begin(), c.change.end());
    try {
      PlacesServerConfig::fromSettings(settings);
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& error) {
      // The type of the exception is not enough: its message must also name what was wrong.
      EXPECT_NE(std::string(error.what()).find(c.mentioned), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

}  // namespace
