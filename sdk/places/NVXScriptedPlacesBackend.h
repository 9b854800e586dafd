#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"
#include "sdk/places/NVXPlacesBackend.h"
#include "sdk/places/NVXPlacesCallbacks.h"

class NVXCoordinateBounds;

// The kinds of request a places backend is asked.
enum class NVXPlacesRequestKind {
  SnapToPlace,
  CurrentPlace,
  Autocomplete,
  SessionAccounting,
};

// One request as NVXScriptedPlacesBackend recorded it.
struct NVXScriptedPlacesRequest {
  NVXPlacesRequestKind kind = NVXPlacesRequestKind::SnapToPlace;
  // 1 for the first request the backend was asked, counting every kind.
  uint64_t sequenceNumber = 0;
  // Snap-to-place and current-place requests.
  CLLocationCoordinate2D coordinate;
  std::string source;
  // Text search requests.
  std::string query;
  std::shared_ptr<NVXCoordinateBounds> bounds;
  // Whether the test has answered it (in any way) yet.
  bool answered = false;
};

// A places backend for an application's own tests: it answers nothing by itself, so that a test
// can drive a place picker through every outcome without a database.
//
// Each request is recorded with a sequence number. The test then, for each request, in any
// order (an older request may be answered after a newer one, as a late answer):
//   - answers it with a result: answerSnapToPlace, answerCurrentPlace, answerAutocomplete;
//   - fails it with an error: failRequest;
//   - answers it with neither result nor error, as a faulty service might: answerWithNothing;
//   - or leaves it unanswered, as a service that never replies.
// The answers travel through NVXPlacesClient, which delivers them on the main run loop: run
// the loop after answering. Answering a request a second time passes the answer on again (the
// client drops it and logs), which tests a backend that answers twice.
//
// Session accounting requests are recorded too and, unless setAnswersSessionsAutomatically
// (false) is set, answered at once with sessionResult() (success, no error, unless set). In the
// manual mode the test answers them with answerSession, failRequest or answerWithNothing.
//
//   auto backend = NVXScriptedPlacesBackend::init();
//   NVXPlacesClient::sharedClient()->setBackend(backend);
//   ... open the picker ...
//   auto snap = backend->lastRequestOfKind(NVXPlacesRequestKind::SnapToPlace);
//   backend->failRequest(snap->sequenceNumber,
//                        NVXPlacesErrorWithCodeDescription(NVXPlacesErrorNetworkError, "offline"));
//   NSRunLoop::mainRunLoop().runUntilIdle();
//
// Answering a sequence number that was never recorded, or with a result of another kind, is a
// mistake in the test and raises NSInvalidArgumentException. Thread-safe.
class NVXScriptedPlacesBackend final : public NVXPlacesBackend {
 public:
  static std::shared_ptr<NVXScriptedPlacesBackend> init();

  // Every request so far, oldest first.
  std::vector<NVXScriptedPlacesRequest> requests() const;
  // The requests not answered yet, oldest first.
  std::vector<NVXScriptedPlacesRequest> pendingRequests() const;
  std::optional<NVXScriptedPlacesRequest> requestWithSequenceNumber(uint64_t sequenceNumber) const;
  std::optional<NVXScriptedPlacesRequest> lastRequestOfKind(NVXPlacesRequestKind kind) const;
  // The newest request of the kind not answered yet.
  std::optional<NVXScriptedPlacesRequest> lastPendingRequestOfKind(NVXPlacesRequestKind kind) const;
  std::size_t requestCountOfKind(NVXPlacesRequestKind kind) const;

  void answerSnapToPlace(uint64_t sequenceNumber, std::shared_ptr<NVXSnapToPlaceResponse> response);
  void answerCurrentPlace(uint64_t sequenceNumber, std::shared_ptr<NVXPlaceLikelihoodList> list);
  void answerAutocomplete(uint64_t sequenceNumber, std::shared_ptr<NVXPlaceList> places);
  // A counted session (no error).
  void answerSession(uint64_t sequenceNumber);
  void failRequest(uint64_t sequenceNumber, std::shared_ptr<const NSError> error);
  void answerWithNothing(uint64_t sequenceNumber);

  bool answersSessionsAutomatically() const;
  void setAnswersSessionsAutomatically(bool automatic);
  // What automatic session accounting answers; null (the default) is success.
  std::shared_ptr<const NSError> sessionResult() const;
  void setSessionResult(std::shared_ptr<const NSError> error);

  // Forgets every request; their completions are released unanswered.
  void removeAllRequests();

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
  struct Record {
    NVXScriptedPlacesRequest request;
    NVXSnapToPlaceCallback snapCompletion;
    NVXPlaceLikelihoodListCallback currentPlaceCompletion;
    NVXAutocompleteCallback autocompleteCompletion;
    NVXPlacePickerSessionCallback sessionCompletion;
  };

  NVXScriptedPlacesBackend() = default;

  uint64_t record(Record record);
  // The record's copy, marked answered; raises for an unknown number or another kind.
  Record takeForAnswer(uint64_t sequenceNumber, std::optional<NVXPlacesRequestKind> kind);

  mutable std::mutex mutex_;
  std::vector<Record> records_;
  uint64_t nextSequenceNumber_ = 1;
  bool answersSessionsAutomatically_ = true;
  std::shared_ptr<const NSError> sessionResult_;
};

// "snap-to-place", "current-place", "autocomplete", "session-accounting".
const char* NVXPlacesRequestKindName(NVXPlacesRequestKind kind);
