#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "sdk/maps/NVXMapStyleRule.h"

extern const std::string kNVXMapStyleErrorDomain;

enum NVXMapStyleErrorCode : int64_t {
  NVXMapStyleErrorInvalidJSON = 1,   // the text is not JSON
  NVXMapStyleErrorInvalidStyle = 2,  // JSON, but not a style (wrong shape, name or range)
};

// A map style: an ordered list of rules, each changing how some features' elements are drawn
// (see NVXMapStyleParser.h for the language). Where several rules apply, later ones win.
// Immutable.
class NVXMapStyle final : public NSObject {
 public:
  // nullptr and, when `error` is not null, an error of kNVXMapStyleErrorDomain whose failure
  // reason gives the fault and its path, for any text that is not a valid style.
  static std::shared_ptr<NVXMapStyle> styleWithJSONStringError(
      const std::string& json, std::shared_ptr<const NSError>* error);

  const std::vector<NVXMapStyleRule>& rules() const { return rules_; }

  // The stylers in force for a feature type and element type (names of
  // NVXMapStyleVocabulary): every applicable rule's stylers merged in order.
  NVXMapStyleStylers stylersForFeatureElement(const std::string& featureType,
                                              const std::string& elementType) const;
  // Whether the style hides that element of that feature.
  bool isHidden(const std::string& featureType, const std::string& elementType) const;

  std::string description() const override;

 private:
  explicit NVXMapStyle(std::vector<NVXMapStyleRule> rules) : rules_(std::move(rules)) {}

  std::vector<NVXMapStyleRule> rules_;
};
