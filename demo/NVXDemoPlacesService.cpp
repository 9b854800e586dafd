/*
 * Builds the settings from the URL and one key source, checks them, and only then makes the
 * backend; a key file, when given, rules out the environment's value.
 */
#include "demo/NVXDemoPlacesService.h"

#include <fstream>

#include "sdk/places/NVXNetworkPlacesBackend.h"

std::shared_ptr<NVXNetworkPlacesBackend> NVXDemoNetworkPlacesBackend(
    const std::string& serviceURL, const std::optional<std::string>& keyFile,
    const char* keyFromEnvironment, std::string& problem) {
  NVXNetworkPlacesSettings settings;
  settings.baseURL = serviceURL;
  if (keyFile) {
    std::ifstream file(*keyFile);
    if (!file || !std::getline(file, settings.clientKey)) {
      problem = "--places-key-file " + *keyFile + ": cannot be read";
      return nullptr;
    }
    // getline() drops the newline but keeps the carriage return of a CRLF file, so "abc\r" becomes
    // "abc".
    if (!settings.clientKey.empty() && settings.clientKey.back() == '\r')
      settings.clientKey.pop_back();
  } else if (keyFromEnvironment) {
    settings.clientKey = keyFromEnvironment;
  }
  // Also reached when the key file's first line is blank.
  if (settings.clientKey.empty()) {
    problem = "--places-service needs a client key: --places-key-file FILE or "
              "$NVX_PLACES_CLIENT_KEY";
    return nullptr;
  }
  problem = settings.problem();
  if (!problem.empty()) {
    problem = "--places-service " + serviceURL + ": " + problem;
    return nullptr;
  }
  return NVXNetworkPlacesBackend::initWithSettings(settings);
}
