#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "sdk/places/NVXPlace.h"

// A place and how likely it is, from 0 to 1, that the device is there. Immutable.
class NVXPlaceLikelihood final : public NSObject {
  struct Token {
    explicit Token() = default;
  };

 public:
  static std::shared_ptr<NVXPlaceLikelihood> initWithPlaceLikelihood(
      std::shared_ptr<NVXPlace> place, double likelihood);
  // For the factory only (make_shared needs a public constructor).
  NVXPlaceLikelihood(Token, std::shared_ptr<NVXPlace> place, double likelihood)
      : place_(std::move(place)), likelihood_(likelihood) {}

  const std::shared_ptr<NVXPlace>& place() const { return place_; }
  double likelihood() const { return likelihood_; }

  std::string description() const override;

 private:
  std::shared_ptr<NVXPlace> place_;
  double likelihood_;
};

// The answer to a current-place request: the candidates, most likely first. Immutable.
class NVXPlaceLikelihoodList final : public NSObject {
 public:
  static std::shared_ptr<NVXPlaceLikelihoodList> initWithLikelihoods(
      std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods);

  const std::vector<std::shared_ptr<NVXPlaceLikelihood>>& likelihoods() const {
    return likelihoods_;
  }

 private:
  explicit NVXPlaceLikelihoodList(std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods)
      : likelihoods_(std::move(likelihoods)) {}

  std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods_;
};
