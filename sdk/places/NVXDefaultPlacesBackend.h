#pragma once

#include <memory>
#include <string>
#include <vector>

class NVXPlacesBackend;

// The backend NVXPlacesClient answers with unless told otherwise: the embedded database
// (NVXEmbeddedPlacesBackend) on the file $NVX_PLACES_DATABASE names (when that file is
// missing, every request fails saying so, after one log line), else on the first file of
// NVXPlacesDatabaseLocator's search paths, or, when there is none, the in-memory sample
// (NVXInMemoryPlacesBackend::sampleBackend()) and one log line, once per process, naming the
// places searched.
std::shared_ptr<NVXPlacesBackend> NVXDefaultPlacesBackend();

// The same over the given paths; logs every time it falls back.
std::shared_ptr<NVXPlacesBackend> NVXDefaultPlacesBackendForSearchPaths(
    const std::vector<std::string>& paths);
