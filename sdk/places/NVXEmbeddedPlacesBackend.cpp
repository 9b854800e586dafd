/*
 * Answers place requests from a database file on a worker queue. A public request method wraps its
 * query in a small lambda and passes it to performRequest, which queues it; on the worker,
 * databaseError supplies an open, current database, and the lambda runs the query and calls the
 * completion. Failures on the way become an NSError given to that same completion. database_ is
 * touched only on the worker and so needs no lock, while picker sessions go straight to quota_
 * without the queue.
 */
#include "sdk/places/NVXEmbeddedPlacesBackend.h"

#include <exception>
#include <utility>

#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacesDatabase.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXPlacesSessionQuota.h"
#include "sdk/places/NVXSerialWorkQueue.h"

// The constructor is private, which std::make_shared could not reach, hence the plain new.
std::shared_ptr<NVXEmbeddedPlacesBackend> NVXEmbeddedPlacesBackend::initWithDatabasePath(
    std::string path) {
  return std::shared_ptr<NVXEmbeddedPlacesBackend>(new NVXEmbeddedPlacesBackend(std::move(path)));
}

NVXEmbeddedPlacesBackend::NVXEmbeddedPlacesBackend(std::string path)
    : databasePath_(std::move(path)),
      quota_(NVXPlacesSessionQuota::initWithSessionsPerDay(std::nullopt)),
      busyTimeoutMilliseconds_(NVXPlacesDatabase::kDefaultBusyTimeoutMilliseconds),
      queue_(NVXSerialWorkQueue::initWithName("nvx-places-db")) {}

// Queued tasks hold a bare this, so they must have finished before the other members are
// destroyed.
NVXEmbeddedPlacesBackend::~NVXEmbeddedPlacesBackend() {
  // Answers every waiting request, on the worker, before the database goes.
  queue_.reset();
}

std::optional<int64_t> NVXEmbeddedPlacesBackend::sessionsPerDay() const {
  return quota_->sessionsPerDay();
}

void NVXEmbeddedPlacesBackend::setSessionsPerDay(std::optional<int64_t> sessions) {
  quota_->setSessionsPerDay(sessions);
}

void NVXEmbeddedPlacesBackend::setClock(std::function<double()> secondsSinceEpoch) {
  quota_->setClock(std::move(secondsSinceEpoch));
}

void NVXEmbeddedPlacesBackend::setBusyTimeoutMilliseconds(int milliseconds) {
  // Atomic because callers write it on their own thread while the worker reads it when opening the
  // file. A database already open keeps the timeout it was opened with.
  busyTimeoutMilliseconds_ = milliseconds;
}

NVXPlacesDatabase* NVXEmbeddedPlacesBackend::databaseError(std::shared_ptr<const NSError>* error) {
  // Nothing is open before the first request or after a failure that dropped the database. If
  // opening fails, database_ stays null and the next request tries again.
  if (!database_) {
    database_ = NVXPlacesDatabase::openWithPathBusyTimeoutError(databasePath_,
                                                                busyTimeoutMilliseconds_, error);
    return database_.get();
  }
  if (!database_->reloadIfChangedError(error)) {
    // Opened afresh with the next request: the file may have been replaced or repaired.
    if (*error && (*error)->code() == NVXPlacesErrorDatabaseUnavailable) database_.reset();
    return nullptr;
  }
  return database_.get();
}

template <class Completion, class Work>
void NVXEmbeddedPlacesBackend::performRequest(const char* kind, Completion completion, Work work) {
  // The lambda is mutable so that work receives the completion as a non-const reference. The
  // completion stays owned by the task, which lets the code below still answer with an error when
  // no database could be had or the query threw.
  queue_->performTask(
      [this, kind, completion = std::move(completion), work = std::move(work)]() mutable {
        std::shared_ptr<const NSError> error;
        try {
          if (NVXPlacesDatabase* database = databaseError(&error)) {
            work(*database, completion);
            return;
          }
        } catch (const std::exception& exception) {
          error = NVXPlacesErrorWithCodeDescription(
              NVXPlacesErrorQueryFailed, std::string("The places database failed to answer a ") +
                                             kind + " request: " + exception.what());
        }
        // A null database without an error would otherwise reach the caller as nullptr and
        // nullptr, which reads as a success with no result.
        if (!error)
          error = NVXPlacesErrorWithCodeDescription(NVXPlacesErrorQueryFailed,
                                                    std::string("The places database failed to "
                                                                "answer a ") +
                                                        kind + " request.");
        completion(nullptr, error);
      });
}

void NVXEmbeddedPlacesBackend::snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                              const std::string&,
                                                              NVXSnapToPlaceCallback completion) {
  // Only the coordinate is captured; the source text does not affect the answer. The query reports
  // failure by throwing, which performRequest turns into an error, so the error passed here is
  // null.
  performRequest("snap-to-place", std::move(completion),
                 [coordinate](NVXPlacesDatabase& database, NVXSnapToPlaceCallback& done) {
                   done(database.snapToLocation(coordinate), nullptr);
                 });
}

void NVXEmbeddedPlacesBackend::currentPlaceWithLocationSourceCompletion(
    CLLocationCoordinate2D coordinate, const std::string&,
    NVXPlaceLikelihoodListCallback completion) {
  performRequest("current-place", std::move(completion),
                 [coordinate](NVXPlacesDatabase& database, NVXPlaceLikelihoodListCallback& done) {
                   done(database.currentPlaceWithLocation(coordinate), nullptr);
                 });
}

void NVXEmbeddedPlacesBackend::autocompleteQueryBoundsCompletion(
    const std::string& query, std::shared_ptr<NVXCoordinateBounds> bounds,
    NVXAutocompleteCallback completion) {
  // The query text is copied into the task, because the caller's reference may be gone by the time
  // the worker runs it.
  performRequest("text search", std::move(completion),
                 [query, bounds = std::move(bounds)](NVXPlacesDatabase& database,
                                                     NVXAutocompleteCallback& done) {
                   std::shared_ptr<const NSError> error;
                   // Unlike the two location queries, this one also reports errors through a
                   // pointer, so result and error are both handed on.
                   auto places = database.autocompleteQueryBoundsError(query, bounds, &error);
                   done(std::move(places), std::move(error));
                 });
}

void NVXEmbeddedPlacesBackend::accountPlacePickerSessionWithCompletion(
    NVXPlacePickerSessionCallback completion) {
  // Runs on the calling thread, before this method returns, so a session can be counted while the
  // worker is busy or the database is missing.
  completion(quota_->accountSession());
}
