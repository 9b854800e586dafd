#pragma once

#include <memory>
#include <optional>
#include <string>

class NVXNetworkPlacesBackend;

// The network places backend the demo's options ask for: the service URL, and the client key
// from the key file's first line or else from the environment's value (the caller reads
// $NVX_PLACES_CLIENT_KEY), so that the key never shows in a process listing. Null, with the
// reason in `problem`, when the settings cannot be used.
std::shared_ptr<NVXNetworkPlacesBackend> NVXDemoNetworkPlacesBackend(
    const std::string& serviceURL, const std::optional<std::string>& keyFile,
    const char* keyFromEnvironment, std::string& problem);
