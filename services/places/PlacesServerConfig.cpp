/*
 * Turns NAME=value text into a checked configuration, or throws at the first setting that does not
 * hold up. load gathers pairs from the settings file, then from the process environment, into one
 * list; fromSettings folds that list into a map where a later pair replaces an earlier one, so the
 * order of gathering decides precedence. The helpers trim, split and parse the values, and an
 * absent setting leaves the struct's default in place. Names that fromSettings does not look up
 * are ignored.
 */
#include "services/places/PlacesServerConfig.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace {

std::string trimmed(std::string_view text) {
  const char* space = " \t\r\n";
  std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(space);
  return std::string(text.substr(begin, end - begin + 1));
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= allows a last pass at the very end of the text, where the part is empty and dropped:
  // "a,,b," gives a and b.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string part = trimmed(std::string_view(text).substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

double positiveNumber(const std::string& name, const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "50x" leaves end on the x and is
  // refused. Empty text needs its own test because end then already points at the terminator;
  // isfinite refuses inf and nan.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0)
    throw std::runtime_error(name + " must be a positive number, not \"" + text + "\"");
  return value;
}

int64_t positiveInteger(const std::string& name, const std::string& text, int64_t max) {
  int64_t value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars skips no blanks and reports overflow as a failure, so " 80" and numbers beyond
  // int64_t are refused. The max bound keeps the callers' casts to int in range.
  if (failure != std::errc() || end != text.data() + text.size() || value <= 0 || value > max)
    throw std::runtime_error(name + " must be a whole number from 1 to " + std::to_string(max) +
                             ", not \"" + text + "\"");
  return value;
}

std::vector<std::string> keysFromFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("NVX_PLACES_KEYS_FILE " + path + " cannot be read");
  std::vector<std::string> keys;
  std::string line;
  for (int count = 0; count < 100000 && std::getline(file, line); ++count) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::string key = trimmed(line.substr(0, line.find('#')));
    if (!key.empty()) keys.push_back(key);
  }
  return keys;
}

}  // namespace

PlacesServerConfig PlacesServerConfig::fromSettings(
    const std::vector<std::pair<std::string, std::string>>& settings) {
  std::map<std::string, std::string> values;
  for (const auto& [name, value] : settings) values[name] = value;
  auto get = [&](const char* name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };

  PlacesServerConfig config;
  if (auto listen = get("NVX_PLACES_LISTEN")) {
    // The last colon divides host from port, so "[::1]:8080" gives the host "[::1]", brackets
    // included.
    std::size_t colon = listen->rfind(':');
    if (colon == std::string::npos || colon == 0)
      throw std::runtime_error("NVX_PLACES_LISTEN must be host:port, not \"" + *listen + "\"");
    config.host = listen->substr(0, colon);
    std::string port = listen->substr(colon + 1);
    // Port 0 is taken separately because positiveInteger starts at 1.
    config.port = port == "0" ? 0 : int(positiveInteger("NVX_PLACES_LISTEN's port", port, 65535));
  }
  if (auto primary = get("NVX_PLACES_PRIMARY")) config.primary = trimmed(*primary);
  // Also catches a value of blanks only, which trimming has emptied.
  if (config.primary.empty()) throw std::runtime_error("NVX_PLACES_PRIMARY is not set");
  if (auto replicas = get("NVX_PLACES_REPLICAS")) config.replicas = split(*replicas, '|');
  if (auto file = get("NVX_PLACES_KEYS_FILE")) config.keys = keysFromFile(trimmed(*file));
  // These add to the keys from the file rather than replacing them.
  if (auto keys = get("NVX_PLACES_KEYS"))
    for (auto& key : split(*keys, ',')) config.keys.push_back(key);
  if (config.keys.empty())
    throw std::runtime_error("no client keys: set NVX_PLACES_KEYS_FILE or NVX_PLACES_KEYS");
  if (auto rate = get("NVX_PLACES_RATE")) config.ratePerSecond = positiveNumber("NVX_PLACES_RATE", *rate);
  if (auto burst = get("NVX_PLACES_BURST")) config.burst = positiveNumber("NVX_PLACES_BURST", *burst);
  // positiveNumber accepts fractions such as 0.5, hence this second test.
  if (config.burst < 1) throw std::runtime_error("NVX_PLACES_BURST must be at least 1");
  if (auto sessions = get("NVX_PLACES_SESSIONS_PER_DAY"))
    config.sessionsPerDay = positiveInteger("NVX_PLACES_SESSIONS_PER_DAY", *sessions, INT64_MAX);
  if (auto threads = get("NVX_PLACES_THREADS"))
    config.threads = int(positiveInteger("NVX_PLACES_THREADS", *threads, 1024));
  if (auto connections = get("NVX_PLACES_DB_CONNECTIONS"))
    config.databaseConnections = int(positiveInteger("NVX_PLACES_DB_CONNECTIONS", *connections, 1024));
  if (auto retry = get("NVX_PLACES_RETRY_SECONDS"))
    config.retrySeconds = positiveNumber("NVX_PLACES_RETRY_SECONDS", *retry);
  return config;
}

PlacesServerConfig PlacesServerConfig::load(const std::string& settingsFile) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (!settingsFile.empty()) {
    std::ifstream file(settingsFile);
    if (!file) throw std::runtime_error("the settings file " + settingsFile + " cannot be read");
    std::string line;
    for (int count = 0; count < 10000 && std::getline(file, line); ++count) {
      std::string text = trimmed(line);
      if (text.empty() || text[0] == '#') continue;
      // Only the first '=' divides, so a connection string keeps its own:
      // NVX_PLACES_PRIMARY=host=db yields the value host=db.
      std::size_t equals = text.find('=');
      if (equals == std::string::npos)
        throw std::runtime_error("the settings file " + settingsFile + " has a line without '='");
      settings.emplace_back(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)));
    }
  }
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    if (text.rfind("NVX_PLACES_", 0) != 0) continue;
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // Unlike the file's values these are not trimmed, so a trailing blank makes a number setting
    // fail.
    settings.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return fromSettings(settings);
}
