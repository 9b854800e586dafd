#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placepicker/outside/Places.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/places/NVXPlacesErrors.h"
#include "sdk/places/NVXScriptedPlacesBackend.h"
#include "tests/support/PlatformTestCase.h"

// A picker test: the platform at its defaults, a scripted places backend that answers nothing
// by itself (sessions are accounted at once), no device location, an empty usage log and the
// developer messages collected.
class PickerTestCase : public PlatformTestCase {
 protected:
  PickerTestCase();
  ~PickerTestCase() override;

  // A place of the exact record class.
  static std::shared_ptr<NVXPlace> makePlace(const std::string& id, double latitude,
                                             double longitude,
                                             std::vector<std::string> types = {"cafe"},
                                             std::optional<std::string> address = "Somewhere 1",
                                             std::vector<std::string> attributions = {});
  static std::shared_ptr<NVXSnapToPlaceResponse> snapResponse(
      const std::vector<std::shared_ptr<NVXPlace>>& places, std::shared_ptr<NVXPlace> focused);
  static std::shared_ptr<NVXPlaceLikelihoodList> likelihoods(
      const std::vector<std::shared_ptr<NVXPlace>>& places);
  static std::shared_ptr<const NSError> placesError(int64_t code);

  // A fresh scripted backend, device location, usage log and developer log on a platform back
  // at its defaults, as between two tests.
  void startOver();

  // The newest unanswered request of the kind; fails the test when there is none.
  NVXScriptedPlacesRequest pending(NVXPlacesRequestKind kind);
  std::size_t count(NVXPlacesRequestKind kind) { return backend->requestCountOfKind(kind); }
  void answerSnap(const std::vector<std::shared_ptr<NVXPlace>>& places,
                  std::shared_ptr<NVXPlace> focused);
  // Delivers a device location to every map that follows it.
  void deliverLocation(double latitude, double longitude);
  // Developer messages containing the text.
  std::size_t developerMessagesContaining(const std::string& text) const;

  std::shared_ptr<NVXScriptedPlacesBackend> backend;
  std::vector<std::string> developerLog;

 private:
  NVXDeveloperLogSink previousSink_;
};
