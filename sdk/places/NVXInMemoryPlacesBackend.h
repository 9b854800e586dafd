#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlacesBackend.h"
#include "sdk/places/NVXSearchText.h"

// A places backend over a fixed list of places, answering at once (through the client's
// delivery on the main run loop). Stands in for the embedded database.
//
// - Snap to place: up to kMaxResults places nearest first (great-circle distance) as the
//   estimate; the focused place is the nearest place within kFocusRadiusMetres of the point,
//   or else a place for the spot itself (placeForCoordinate).
// - Current place: the places within kCurrentPlaceRadiusMetres, nearest first, at most
//   kMaxResults; likelihoods fall with distance and add up to less than 1 (the rest is the
//   chance of being somewhere unlisted).
// - Text search: places whose name, or a word of it, starts with the query, ignoring case and
//   accents; with bounds, the places inside first, then by distance to the bounds' centre;
//   without, whole-name matches first, then by name. An empty query finds nothing.
// - Session accounting: at most sessionsPerDay() sessions per UTC day (unlimited by default);
//   past it, NVXPlacesErrorDailySessionQuotaExceeded.
class NVXInMemoryPlacesBackend final : public NVXPlacesBackend {
 public:
  static constexpr std::size_t kMaxResults = 20;
  static constexpr double kFocusRadiusMetres = 30;
  static constexpr double kCurrentPlaceRadiusMetres = 2000;

  static std::shared_ptr<NVXInMemoryPlacesBackend> initWithPlaces(
      std::vector<std::shared_ptr<NVXPlace>> places);
  // A handful of places in central Zurich: the default backend until the database arrives.
  static std::shared_ptr<NVXInMemoryPlacesBackend> sampleBackend();

  const std::vector<std::shared_ptr<NVXPlace>>& places() const { return places_; }

  std::optional<int64_t> sessionsPerDay() const;
  // nullopt: unlimited. Takes effect for the next session; the count of the day is kept.
  void setSessionsPerDay(std::optional<int64_t> sessions);
  // Seconds since the Unix epoch; the system clock unless replaced (tests move days).
  void setClock(std::function<double()> secondsSinceEpoch);

  // The place a spot with no known place is given: named by its coordinate
  // ("47.37690° N, 8.54170° E"), with an empty address, no types and an ID made from the
  // coordinate.
  static std::shared_ptr<NVXPlace> placeForCoordinate(CLLocationCoordinate2D coordinate);
  static std::string readableCoordinate(CLLocationCoordinate2D coordinate);
  // How likely a place at that distance is against the others: 1 at the point, falling with
  // the square of the distance.
  static double weightForDistance(double metres);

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
  struct Entry {
    std::shared_ptr<NVXPlace> place;
    NVXSearchText name;
  };
  struct Nearby {
    const Entry* entry;
    double metres;
  };

  explicit NVXInMemoryPlacesBackend(std::vector<std::shared_ptr<NVXPlace>> places);

  // Places by distance to the coordinate, nearest first, at most `limit`, within `radius`.
  std::vector<Nearby> nearest(CLLocationCoordinate2D coordinate, std::size_t limit,
                              double radiusMetres) const;
  static std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoodsFor(
      const std::vector<Nearby>& nearby);

  std::vector<std::shared_ptr<NVXPlace>> places_;
  std::vector<Entry> entries_;

  mutable std::mutex mutex_;
  std::optional<int64_t> sessionsPerDay_;
  std::function<double()> clock_;
  int64_t countedDay_ = 0;
  int64_t sessionsCounted_ = 0;
};
