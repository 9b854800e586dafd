#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NSError.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceLikelihood.h"
#include "sdk/places/NVXSnapToPlaceResponse.h"

// The places of a text search, best first.
using NVXPlaceList = std::vector<std::shared_ptr<NVXPlace>>;

// What the places requests answer with. A request succeeds with a result and no error, fails
// with an error; a faulty service may give neither, which callers must survive.
using NVXSnapToPlaceCallback =
    std::function<void(std::shared_ptr<NVXSnapToPlaceResponse>, std::shared_ptr<const NSError>)>;
using NVXPlaceLikelihoodListCallback =
    std::function<void(std::shared_ptr<NVXPlaceLikelihoodList>, std::shared_ptr<const NSError>)>;
using NVXAutocompleteCallback =
    std::function<void(std::shared_ptr<NVXPlaceList>, std::shared_ptr<const NSError>)>;
// Session accounting answers with an error only; none means the session was counted.
using NVXPlacePickerSessionCallback = std::function<void(std::shared_ptr<const NSError>)>;
