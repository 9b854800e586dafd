#pragma once

#include <memory>
#include <string>

class NVXPlace;
class NSError;

// How the picker ended, as the program reports it.
struct NVXDemoOutcome {
  enum class Kind { Picked, Cancelled, Error };

  // The picker's callback arguments: (place, nothing) a pick, (nothing, nothing) a cancel,
  // (nothing, error) a failure.
  static NVXDemoOutcome withCallbackArguments(std::shared_ptr<NVXPlace> place,
                                              std::shared_ptr<const NSError> error);

  // One line of JSON:
  //   {"outcome":"picked","place":{"placeID":..,"name":..,"formattedAddress":.. or null,
  //     "latitude":..,"longitude":..,"types":[..],"attributions":[..]}}
  //   {"outcome":"cancelled"}
  //   {"outcome":"error","domain":..,"code":..,"description":..}
  std::string json() const;
  // 0 for a pick or a cancel, 2 for an error.
  int exitStatus() const { return kind == Kind::Error ? 2 : 0; }

  Kind kind = Kind::Cancelled;
  std::shared_ptr<NVXPlace> place;
  std::shared_ptr<const NSError> error;
};
