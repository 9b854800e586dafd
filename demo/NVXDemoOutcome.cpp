#include "demo/NVXDemoOutcome.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlace.h"

NVXDemoOutcome NVXDemoOutcome::withCallbackArguments(std::shared_ptr<NVXPlace> place,
                                                     std::shared_ptr<const NSError> error) {
  NVXDemoOutcome outcome;
  // An error wins over a place, as the picker's callers are told.
  if (error) {
    outcome.kind = Kind::Error;
    outcome.error = std::move(error);
  } else if (place) {
    outcome.kind = Kind::Picked;
    outcome.place = std::move(place);
  }
  return outcome;
}

std::string NVXDemoOutcome::json() const {
  nlohmann::ordered_json out;
  switch (kind) {
    case Kind::Picked: {
      out["outcome"] = "picked";
      nlohmann::ordered_json& p = out["place"];
      p["placeID"] = place->placeID();
      p["name"] = place->name();
      if (place->formattedAddress()) {
        p["formattedAddress"] = *place->formattedAddress();
      } else {
        p["formattedAddress"] = nullptr;
      }
      p["latitude"] = place->coordinate().latitude;
      p["longitude"] = place->coordinate().longitude;
      p["types"] = place->types();
      p["attributions"] = place->htmlAttributions();
      break;
    }
    case Kind::Cancelled:
      out["outcome"] = "cancelled";
      break;
    case Kind::Error:
      out["outcome"] = "error";
      out["domain"] = error->domain();
      out["code"] = error->code();
      out["description"] = error->localizedDescription();
      break;
  }
  // Texts from the data may hold bad UTF-8; they are printed with replacement characters
  // rather than failing the report.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
