/*
 * Turns a style text into an immutable list of rules and works out which stylers apply to a
 * feature's element. The parser does all the checking; its failure is wrapped in an NSError, its
 * rules are moved into the new style. Lookups walk the whole list on each call.
 */
#include "sdk/maps/NVXMapStyle.h"

#include "sdk/maps/NVXMapStyleParser.h"
#include "sdk/maps/NVXMapStyleVocabulary.h"

const std::string kNVXMapStyleErrorDomain = "NVXMapStyleErrorDomain";

std::shared_ptr<NVXMapStyle> NVXMapStyle::styleWithJSONStringError(
    const std::string& json, std::shared_ptr<const NSError>* error) {
  auto result = NVXMapStyleParser::parse(json);
  if (!result.ok) {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(
          kNVXMapStyleErrorDomain, result.errorCode,
          {{NSLocalizedDescriptionKey, "The map style is not valid: " + result.failure},
           {NSLocalizedFailureReasonErrorKey, result.failure}});
    }
    return nullptr;
  }
  // Clears an error left in the caller's variable by an earlier call.
  if (error) *error = nullptr;
  return std::shared_ptr<NVXMapStyle>(new NVXMapStyle(std::move(result.rules)));
}

NVXMapStyleStylers NVXMapStyle::stylersForFeatureElement(const std::string& featureType,
                                                         const std::string& elementType) const {
  NVXMapStyleStylers merged;
  for (const auto& rule : rules_) {
    // Both names must be covered. With lightness 20 for "road" and then 50 for "road.highway", a
    // highway gets 50 but keeps a colour that only the first rule gives.
    if (NVXMapStyleVocabulary::covers(rule.featureType, featureType) &&
        NVXMapStyleVocabulary::covers(rule.elementType, elementType)) {
      merged.mergeFrom(rule.stylers);
    }
  }
  return merged;
}

bool NVXMapStyle::isHidden(const std::string& featureType, const std::string& elementType) const {
  // Empty when no rule sets it, which compares unequal to off: unstyled and simplified elements
  // are not hidden.
  auto visibility = stylersForFeatureElement(featureType, elementType).visibility;
  return visibility == NVXMapStyleVisibilityOff;
}

std::string NVXMapStyle::description() const {
  return "<NVXMapStyle: " + std::to_string(rules_.size()) + " rules>";
}
