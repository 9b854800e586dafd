#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The server's settings, from an optional file of NAME=value lines and the environment (the
// environment wins). Nothing secret is built in: keys and connection strings are settings.
//
//   NVX_PLACES_LISTEN             host:port to listen on (default 127.0.0.1:8080; port 0 = any)
//   NVX_PLACES_PRIMARY            connection string of the primary (required)
//   NVX_PLACES_REPLICAS           connection strings of read replicas, separated by '|'
//   NVX_PLACES_KEYS_FILE          file of client keys, one a line ('#' starts a comment)
//   NVX_PLACES_KEYS               client keys, separated by ','
//   NVX_PLACES_RATE               requests a second per key (default 50)
//   NVX_PLACES_BURST              bucket size per key (default 100)
//   NVX_PLACES_SESSIONS_PER_DAY   picker sessions per key and UTC day (default unlimited)
//   NVX_PLACES_THREADS            request threads, one per open client connection (default 128)
//   NVX_PLACES_DB_CONNECTIONS     connections to each database at most (default 16)
//   NVX_PLACES_RETRY_SECONDS      how long a database that failed is skipped (default 1)
struct PlacesServerConfig {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string primary;
  std::vector<std::string> replicas;
  std::vector<std::string> keys;
  double ratePerSecond = 50;
  double burst = 100;
  std::optional<int64_t> sessionsPerDay;
  int threads = 128;
  int databaseConnections = 16;
  double retrySeconds = 1;

  // The settings from the file (empty path: none) and the environment; throws
  // std::runtime_error naming the setting that is missing or malformed.
  static PlacesServerConfig load(const std::string& settingsFile);
  // The same from a list of NAME=value settings (the file's, then the environment's).
  static PlacesServerConfig fromSettings(
      const std::vector<std::pair<std::string, std::string>>& settings);
};
