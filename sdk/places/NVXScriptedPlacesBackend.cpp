/*
 * Records each request with its completion under a sequence number and runs that completion when
 * an answer for the number is given. The request methods fill in one completion of a Record and
 * hand it to record(); the answer methods get a copy back through takeForAnswer() and call the
 * completion in it. The records, the numbering and the session settings share mutex_, which is not
 * recursive, so completions run with it released. A session request may be answered before its
 * request method returns; the other kinds wait for an answer method.
 */
#include "sdk/places/NVXScriptedPlacesBackend.h"

#include <algorithm>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSString.h"

const char* NVXPlacesRequestKindName(NVXPlacesRequestKind kind) {
  switch (kind) {
    case NVXPlacesRequestKind::SnapToPlace:
      return "snap-to-place";
    case NVXPlacesRequestKind::CurrentPlace:
      return "current-place";
    case NVXPlacesRequestKind::Autocomplete:
      return "autocomplete";
    case NVXPlacesRequestKind::SessionAccounting:
      return "session-accounting";
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return "unknown";
}

std::shared_ptr<NVXScriptedPlacesBackend> NVXScriptedPlacesBackend::init() {
  return std::shared_ptr<NVXScriptedPlacesBackend>(new NVXScriptedPlacesBackend());
}

// Numbering and appending happen under one lock, so records_ stays in ascending order of sequence
// number even when several threads ask at once. The queries for the oldest and newest requests
// rely on that order.
uint64_t NVXScriptedPlacesBackend::record(Record record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record.request.sequenceNumber = nextSequenceNumber_++;
  records_.push_back(std::move(record));
  return records_.back().request.sequenceNumber;
}

// Returns a copy so that the caller can run the completion after the lock is gone; a completion
// that asks for another request would otherwise block on mutex_. The record itself stays in the
// list, which is what lets a request be answered more than once.
NVXScriptedPlacesBackend::Record NVXScriptedPlacesBackend::takeForAnswer(
    uint64_t sequenceNumber, std::optional<NVXPlacesRequestKind> kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(records_.begin(), records_.end(), [&](const Record& r) {
    return r.request.sequenceNumber == sequenceNumber;
  });
  // The code below dereferences the iterator, so it depends on raise() not returning.
  if (it == records_.end()) {
    NSException::raise(NSInvalidArgumentException,
                       NSStringWithFormat("NVXScriptedPlacesBackend: no request number %@.",
                                          std::to_string(sequenceNumber)));
  }
  // Checked before the record is marked, so an answer of the wrong kind leaves the request
  // pending. Without a kind, as from failRequest(), any request is accepted.
  if (kind && it->request.kind != *kind) {
    NSException::raise(
        NSInvalidArgumentException,
        NSStringWithFormat("NVXScriptedPlacesBackend: request %@ is a %@ request, not %@.",
                           std::to_string(sequenceNumber),
                           NVXPlacesRequestKindName(it->request.kind),
                           NVXPlacesRequestKindName(*kind)));
  }
  // Set before the completion runs, so a completion that looks at pendingRequests() no longer
  // finds its own request there.
  it->request.answered = true;
  return *it;
}

// Gives a snapshot: a request answered later keeps answered == false in a list fetched earlier.
std::vector<NVXScriptedPlacesRequest> NVXScriptedPlacesBackend::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<NVXScriptedPlacesRequest> result;
  for (const auto& r : records_)
    result.push_back(r.request);
  return result;
}

std::vector<NVXScriptedPlacesRequest> NVXScriptedPlacesBackend::pendingRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<NVXScriptedPlacesRequest> result;
  for (const auto& r : records_)
    if (!r.request.answered) result.push_back(r.request);
  return result;
}

std::optional<NVXScriptedPlacesRequest> NVXScriptedPlacesBackend::requestWithSequenceNumber(
    uint64_t sequenceNumber) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : records_)
    if (r.request.sequenceNumber == sequenceNumber) return r.request;
  return std::nullopt;
}

std::optional<NVXScriptedPlacesRequest> NVXScriptedPlacesBackend::lastRequestOfKind(
    NVXPlacesRequestKind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->request.kind == kind) return it->request;
  return std::nullopt;
}

// Differs from lastRequestOfKind() in passing over answered requests. With snap requests 1 and 3,
// of which 3 is answered, this returns 1 while lastRequestOfKind() returns 3.
std::optional<NVXScriptedPlacesRequest> NVXScriptedPlacesBackend::lastPendingRequestOfKind(
    NVXPlacesRequestKind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->request.kind == kind && !it->request.answered) return it->request;
  return std::nullopt;
}

std::size_t NVXScriptedPlacesBackend::requestCountOfKind(NVXPlacesRequestKind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::count_if(records_.begin(), records_.end(),
                       [kind](const Record& r) { return r.request.kind == kind; });
}

// The kind check in takeForAnswer() guarantees that snapCompletion is the completion this record
// was given; the other answer methods work the same way.
void NVXScriptedPlacesBackend::answerSnapToPlace(uint64_t sequenceNumber,
                                                 std::shared_ptr<NVXSnapToPlaceResponse> response) {
  auto r = takeForAnswer(sequenceNumber, NVXPlacesRequestKind::SnapToPlace);
  r.snapCompletion(std::move(response), nullptr);
}

void NVXScriptedPlacesBackend::answerCurrentPlace(uint64_t sequenceNumber,
                                                  std::shared_ptr<NVXPlaceLikelihoodList> list) {
  auto r = takeForAnswer(sequenceNumber, NVXPlacesRequestKind::CurrentPlace);
  r.currentPlaceCompletion(std::move(list), nullptr);
}

void NVXScriptedPlacesBackend::answerAutocomplete(uint64_t sequenceNumber,
                                                  std::shared_ptr<NVXPlaceList> places) {
  auto r = takeForAnswer(sequenceNumber, NVXPlacesRequestKind::Autocomplete);
  r.autocompleteCompletion(std::move(places), nullptr);
}

void NVXScriptedPlacesBackend::answerSession(uint64_t sequenceNumber) {
  auto r = takeForAnswer(sequenceNumber, NVXPlacesRequestKind::SessionAccounting);
  r.sessionCompletion(nullptr);
}

void NVXScriptedPlacesBackend::failRequest(uint64_t sequenceNumber,
                                           std::shared_ptr<const NSError> error) {
  // The kind is not known in advance here, so the record's own kind selects the completion. The
  // other completions in the record were never filled in and must not be called.
  auto r = takeForAnswer(sequenceNumber, std::nullopt);
  switch (r.request.kind) {
    case NVXPlacesRequestKind::SnapToPlace:
      r.snapCompletion(nullptr, std::move(error));
      break;
    case NVXPlacesRequestKind::CurrentPlace:
      r.currentPlaceCompletion(nullptr, std::move(error));
      break;
    case NVXPlacesRequestKind::Autocomplete:
      r.autocompleteCompletion(nullptr, std::move(error));
      break;
    case NVXPlacesRequestKind::SessionAccounting:
      r.sessionCompletion(std::move(error));
      break;
  }
}

// Passes a null error along the failure path, so the completion gets neither a result nor an
// error. For a session request that is the same call as answerSession() makes.
void NVXScriptedPlacesBackend::answerWithNothing(uint64_t sequenceNumber) {
  failRequest(sequenceNumber, nullptr);
}

bool NVXScriptedPlacesBackend::answersSessionsAutomatically() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answersSessionsAutomatically_;
}

// Affects only session requests made afterwards; those already recorded as pending stay so until
// answered.
void NVXScriptedPlacesBackend::setAnswersSessionsAutomatically(bool automatic) {
  std::lock_guard<std::mutex> lock(mutex_);
  answersSessionsAutomatically_ = automatic;
}

std::shared_ptr<const NSError> NVXScriptedPlacesBackend::sessionResult() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessionResult_;
}

void NVXScriptedPlacesBackend::setSessionResult(std::shared_ptr<const NSError> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessionResult_ = std::move(error);
}

// The numbering carries on: after requests 1 to 3 are removed the next one is 4, and answering 2
// raises as an unknown number.
void NVXScriptedPlacesBackend::removeAllRequests() {
  std::vector<Record> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released.swap(records_);
  }
  // The completions go here, outside the lock: what they capture may call back.
}

void NVXScriptedPlacesBackend::snapToLocationSourceCompletion(CLLocationCoordinate2D coordinate,
                                                              const std::string& source,
                                                              NVXSnapToPlaceCallback completion) {
  Record r;
  r.request.kind = NVXPlacesRequestKind::SnapToPlace;
  r.request.coordinate = coordinate;
  r.request.source = source;
  r.snapCompletion = std::move(completion);
  record(std::move(r));
}

void NVXScriptedPlacesBackend::currentPlaceWithLocationSourceCompletion(
    CLLocationCoordinate2D coordinate, const std::string& source,
    NVXPlaceLikelihoodListCallback completion) {
  Record r;
  r.request.kind = NVXPlacesRequestKind::CurrentPlace;
  r.request.coordinate = coordinate;
  r.request.source = source;
  r.currentPlaceCompletion = std::move(completion);
  record(std::move(r));
}

void NVXScriptedPlacesBackend::autocompleteQueryBoundsCompletion(
    const std::string& query, std::shared_ptr<NVXCoordinateBounds> bounds,
    NVXAutocompleteCallback completion) {
  Record r;
  r.request.kind = NVXPlacesRequestKind::Autocomplete;
  r.request.query = query;
  r.request.bounds = std::move(bounds);
  r.autocompleteCompletion = std::move(completion);
  record(std::move(r));
}

// The request is recorded before the setting is looked at, so automatically answered sessions also
// show in requests() and in the counts.
void NVXScriptedPlacesBackend::accountPlacePickerSessionWithCompletion(
    NVXPlacePickerSessionCallback completion) {
  Record r;
  r.request.kind = NVXPlacesRequestKind::SessionAccounting;
  r.sessionCompletion = std::move(completion);
  uint64_t sequenceNumber = record(std::move(r));
  bool automatic;
  {
    // The lock covers only the read of the flag, because failRequest() and sessionResult() below
    // each take mutex_ themselves.
    std::lock_guard<std::mutex> lock(mutex_);
    automatic = answersSessionsAutomatically_;
  }
  // A null sessionResult() goes through failRequest() as well and reaches the completion as
  // success. The completion runs on the calling thread.
  if (automatic) failRequest(sequenceNumber, sessionResult());
}
