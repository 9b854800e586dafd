#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/places/NVXPlacesBackend.h"

class NVXPlacesDatabase;
class NVXPlacesSessionQuota;
class NVXSerialWorkQueue;

// The places service on the device: answers from a places database file (NVXPlacesDatabase:
// the places in memory with a spatial index, names through the file's FTS5 index), with no
// network. The default backend of NVXPlacesClient when a database is found
// (NVXDefaultPlacesBackend).
//
// Every request runs on the backend's own worker thread, in order, and is answered exactly
// once through its completion (which NVXPlacesClient delivers on the main run loop), also
// when the backend is released with requests still waiting: they are answered first.
//
// The file is opened with the first request, and again after a failure, so a database that
// appears or is repaired later is picked up; a file changed by an import is reloaded.
// Failures answer with an error, never with an empty success:
//   - the file is missing, not a places database or corrupt: NVXPlacesErrorDatabaseUnavailable;
//   - the file is locked by another program beyond the busy timeout, or a query fails:
//     NVXPlacesErrorQueryFailed.
// Session accounting needs no database: at most sessionsPerDay() per UTC day (unlimited
// unless set), then NVXPlacesErrorDailySessionQuotaExceeded.
class NVXEmbeddedPlacesBackend final : public NVXPlacesBackend {
 public:
  static std::shared_ptr<NVXEmbeddedPlacesBackend> initWithDatabasePath(std::string path);
  ~NVXEmbeddedPlacesBackend() override;

  const std::string& databasePath() const { return databasePath_; }

  std::optional<int64_t> sessionsPerDay() const;
  void setSessionsPerDay(std::optional<int64_t> sessions);
  // Seconds since the Unix epoch for the session day; the system clock unless replaced.
  void setClock(std::function<double()> secondsSinceEpoch);
  // How long a query waits for another program's lock before failing; applies from the next
  // opening of the file.
  void setBusyTimeoutMilliseconds(int milliseconds);

  void snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate, const std::string& source,
                                      NVXSnapToPlaceCallback completion) override;
  void currentPlaceWithLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                const std::string& source,
                                                NVXPlaceLikelihoodListCallback completion) override;
  void autocompleteQueryBoundsCompletion(const std::string& query,
                                         std::shared_ptr<NVXCoordinateBounds> bounds,
                                         NVXAutocompleteCallback completion) override;
  void accountPlacePickerSessionWithCompletion(NVXPlacePickerSessionCallback completion) override;

 private:
  explicit NVXEmbeddedPlacesBackend(std::string path);

  // Worker thread only: the open database, opened or reloaded as needed; null with *error.
  NVXPlacesDatabase* databaseError(std::shared_ptr<const NSError>* error);
  // Runs the work on the worker; a failure it throws is answered as a failed query.
  template <class Completion, class Work>
  void performRequest(const char* kind, Completion completion, Work work);

  std::string databasePath_;
  std::shared_ptr<NVXPlacesSessionQuota> quota_;
  std::atomic<int> busyTimeoutMilliseconds_;
  // Worker thread only.
  std::shared_ptr<NVXPlacesDatabase> database_;
  // Last, so that it goes first: waiting requests are answered while everything else lives.
  std::shared_ptr<NVXSerialWorkQueue> queue_;
};
