#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "placepicker/outside/Places.h"

// Which search ran last, for the retry.
enum class NVXPlacePickerSearchRequestType : int64_t {
  None = 0,
  Refresh = 1,  // the places around a known place
  Nearby = 2,   // snap-to-place around the pin
};

// An answer of the places service, as the picker screen shows it.
struct NVXPickerSearchResults {
  using PlaceList = std::vector<std::shared_ptr<NVXPlace>>;

  NVXPlacePickerSearchRequestType kind = NVXPlacePickerSearchRequestType::None;
  // A failure: the list keeps what it showed under the error panel.
  std::shared_ptr<const NSError> error;
  // Success: the places found, in the service's order (entries without a place left out).
  PlaceList places;
  // Snap-to-place only: the place for the list's top row, as a result record that came from
  // the answer's focused place (also when that place is empty). Nothing for a refresh, which
  // leaves the focused place as it was.
  std::shared_ptr<NVXPlacePickerResult> focusedPlaceResult;
};

// The picker screen's searches of the places service: snap-to-place around the pin and the
// refresh around a known place. It remembers which kind went out last (for the retry), turns
// each answer into one NVXPickerSearchResults and hands it on. A snap-to-place answer with
// neither places nor error is dropped. Requests are never cancelled; each answer is handed on
// as it arrives.
//
// The answers find it only while it lives: a screen that has been let go is not kept alive by
// a service that answers late, or never. While the screen is away, nothing is asked: the
// request is owed, and sent again by the screen when it appears.
class NVXPickerNearbySearch : public std::enable_shared_from_this<NVXPickerNearbySearch> {
 public:
  using ResultsHandler = std::function<void(const NVXPickerSearchResults&)>;
  using AwayTest = std::function<bool()>;

  static std::shared_ptr<NVXPickerNearbySearch> initWithHandlerAwayTest(ResultsHandler handler,
                                                                        AwayTest isAway);

  // The client asked: the shared one unless set.
  void setPlacesClient(std::shared_ptr<NVXPlacesClient> client) { client_ = std::move(client); }

  void updateNearbyPlacesWithCoordinate(CLLocationCoordinate2D coordinate);
  void refreshNearbyResults(CLLocationCoordinate2D coordinate);

  NVXPlacePickerSearchRequestType lastSearchRequestType() const { return lastSearchRequestType_; }
  // Whether a request came due while the screen was away; asking forgets it.
  bool takeOwedSearch();

 private:
  NVXPickerNearbySearch(ResultsHandler handler, AwayTest isAway)
      : handler_(std::move(handler)), isAway_(std::move(isAway)) {}

  // Whether the request may go out now; if not, it is owed.
  bool mayAsk();
  void snapToPlaceAnswered(const std::shared_ptr<NVXSnapToPlaceResponse>& response,
                           const std::shared_ptr<const NSError>& error);
  void nearbyRefreshAnswered(const std::shared_ptr<NVXPlaceLikelihoodList>& likelihoods,
                             const std::shared_ptr<const NSError>& error);

  std::shared_ptr<NVXPlacesClient> client() const;

  ResultsHandler handler_;
  AwayTest isAway_;
  std::shared_ptr<NVXPlacesClient> client_;
  NVXPlacePickerSearchRequestType lastSearchRequestType_ = NVXPlacePickerSearchRequestType::None;
  bool searchOwed_ = false;
};
