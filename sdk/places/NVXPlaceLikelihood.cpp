/*
 * Creates the immutable pairs of place and likelihood, and the list that holds them for a
 * current-place answer.
 */
#include "sdk/places/NVXPlaceLikelihood.h"

#include "platform/foundation/NSString.h"

std::shared_ptr<NVXPlaceLikelihood> NVXPlaceLikelihood::initWithPlaceLikelihood(
    std::shared_ptr<NVXPlace> place, double likelihood) {
  return std::make_shared<NVXPlaceLikelihood>(Token(), std::move(place), likelihood);
}

std::string NVXPlaceLikelihood::description() const {
  return NSStringWithFormat("<NVXPlaceLikelihood %@ %f>", place_, likelihood_);
}

// Keeps the candidates in the order given, without sorting, so the caller must pass the most
// likely first.
std::shared_ptr<NVXPlaceLikelihoodList> NVXPlaceLikelihoodList::initWithLikelihoods(
    std::vector<std::shared_ptr<NVXPlaceLikelihood>> likelihoods) {
  return std::shared_ptr<NVXPlaceLikelihoodList>(
      new NVXPlaceLikelihoodList(std::move(likelihoods)));
}
