/*
 * Connects the shared places client, location source, usage log and developer log sink to state a
 * test controls, and builds the answers it plays. A test makes the screen send a request, finds it
 * with pending and answers it through the backend; answerSnap and deliverLocation also run the
 * loop until idle, so the outcome can be checked on return. The shared objects outlive each test,
 * so the destructor undoes what the constructor set up.
 */
#include "tests/support/picker/PickerTestCase.h"

#include <gtest/gtest.h>

PickerTestCase::PickerTestCase() {
  backend = NVXScriptedPlacesBackend::init();
  NVXPlacesClient::sharedClient()->setBackend(backend);
  NVXLocationSource::sharedSource()->reset();
  NVXTollexClient::sharedInstance()->clearRecords();
  // The sink captures this object, so the destructor has to put the previous one back before
  // developerLog is destroyed.
  previousSink_ =
      NVXDeveloperLogSetSink([this](const std::string& line) { developerLog.push_back(line); });
}

void PickerTestCase::startOver() {
  backend->removeAllRequests();
  startOverPlatform();
  backend = NVXScriptedPlacesBackend::init();
  NVXPlacesClient::sharedClient()->setBackend(backend);
  NVXLocationSource::sharedSource()->reset();
  NVXTollexClient::sharedInstance()->clearRecords();
  // The sink itself stays installed; just the lines collected so far go.
  developerLog.clear();
}

PickerTestCase::~PickerTestCase() {
  NVXDeveloperLogSetSink(std::move(previousSink_));
  backend->removeAllRequests();
  // The base destructor hides the windows after this body has run, so by then the client no longer
  // has a backend.
  NVXPlacesClient::sharedClient()->setBackend(nullptr);
  NVXLocationSource::sharedSource()->reset();
  NVXTollexClient::sharedInstance()->clearRecords();
}

std::shared_ptr<NVXPlace> PickerTestCase::makePlace(const std::string& id, double latitude,
                                                    double longitude,
                                                    std::vector<std::string> types,
                                                    std::optional<std::string> address,
                                                    std::vector<std::string> attributions) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, "Place " + id, std::move(address), {latitude, longitude}, std::move(types),
      std::move(attributions));
}

std::shared_ptr<NVXSnapToPlaceResponse> PickerTestCase::snapResponse(
    const std::vector<std::shared_ptr<NVXPlace>>& places, std::shared_ptr<NVXPlace> focused) {
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> entries;
  // Every entry gets the same likelihood, so a test can tell entries apart by place and position
  // but not by weight.
  for (const auto& place : places)
    entries.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(place, 0.1));
  return NVXSnapToPlaceResponse::initWithPlaceEstimateFocusedPlace(entries, std::move(focused));
}

std::shared_ptr<NVXPlaceLikelihoodList> PickerTestCase::likelihoods(
    const std::vector<std::shared_ptr<NVXPlace>>& places) {
  std::vector<std::shared_ptr<NVXPlaceLikelihood>> entries;
  for (const auto& place : places)
    entries.push_back(NVXPlaceLikelihood::initWithPlaceLikelihood(place, 0.1));
  return NVXPlaceLikelihoodList::initWithLikelihoods(entries);
}

std::shared_ptr<const NSError> PickerTestCase::placesError(int64_t code) {
  return NSError::errorWithDomainCodeUserInfo(kNVXPlacesErrorDomain, code, {});
}

NVXScriptedPlacesRequest PickerTestCase::pending(NVXPlacesRequestKind kind) {
  auto request = backend->lastPendingRequestOfKind(kind);
  EXPECT_TRUE(request.has_value()) << "no pending " << NVXPlacesRequestKindName(kind) << " request";
  // A failed EXPECT does not end the test, so the caller gets a default request, which answerSnap
  // recognises by its sequence number 0.
  return request.value_or(NVXScriptedPlacesRequest{});
}

void PickerTestCase::answerSnap(const std::vector<std::shared_ptr<NVXPlace>>& places,
                                std::shared_ptr<NVXPlace> focused) {
  auto request = pending(NVXPlacesRequestKind::SnapToPlace);
  if (request.sequenceNumber == 0) return;
  backend->answerSnapToPlace(request.sequenceNumber, snapResponse(places, std::move(focused)));
  runTurns();
}

void PickerTestCase::deliverLocation(double latitude, double longitude) {
  NVXLocationSource::sharedSource()->deliverLocation(
      CLLocation::initWithLatitudeLongitude(latitude, longitude));
  runTurns();
}

std::size_t PickerTestCase::developerMessagesContaining(const std::string& text) const {
  // Counts lines, not occurrences: a line holding the text twice adds 1.
  std::size_t n = 0;
  for (const auto& line : developerLog)
    n += line.find(text) != std::string::npos;
  return n;
}
