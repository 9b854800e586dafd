#pragma once

// The module's only door to the places service family. What the module relies on:
//
// - NVXPlacesClient::sharedClient() is one object. snapToLocationRequestSourceCallback,
//   currentPlaceWithLocationRequestSourceCallback and accountPlacePickerSessionWithCallback
//   each call their callback exactly once, on the main run loop, never inside the request
//   call; the callback and what it captures are kept until it has run. A non-empty error means
//   failure whatever else is passed. Session accounting errors with codes -1, -2 and -3 are
//   tolerable; any other code is a failure the application must hear of.
// - NVXx_kVQLNPlaces_RequestHeaderContext_Source_PlacePicker tags the picker's requests.
// - NVXPlace is immutable and exactly of its class (never a subclass); formattedAddress may be
//   absent. NVXSnapToPlaceResponse has placeEstimate (entries with place) and focusedPlace
//   (may be empty); NVXPlaceLikelihoodList has likelihoods (entries with place).
// - NVXPlacePickerResult is made empty and filled through its setters.
// - NVXAutocompleteViewController: initForPlacePicker, a non-owning delegate, bounds, and
//   selectedIndex; it makes each of its three delegate calls once, on the main thread, and
//   never dismisses itself.
// - NVXPlaceTableViewCell: a row with primaryTextLabel, secondaryTextLabel and typeIcon.
// - NVXTollexClient::sharedInstance()->logPlacePickerResultBounds records one usage record.
// - NVXBaseResources serves the texts of a registered key table and a bundle's images;
//   NVXResourceUtils finds a module's resource bundle (an empty one when missing);
//   NVXPlacesResources has the images "sad_cloud" and "sad_cloud_dark"; NVXLocaraSDKName is
//   the product name.
// - NVXLogDeveloperMessageImpl writes one developer-facing text as given;
//   NVXReportErrorInternal reports an internal error with a format and its arguments;
//   NVXViewControllerLogMissingDelegate reports a controller shown without a delegate.
// - NVXConvertHTMLArrayToAttributedString joins HTML fragments into one styled text with safe
//   links only.
// - NVXPlacesClient::initWithBackend makes a client of its own for a configuration's backend
//   (NVXPlacesBackend, any kind; NVXEmbeddedPlacesBackend for a database path), with the same
//   guarantees as the shared one. NVXAutocompleteViewController asks the client it is given.
// - kNVXPlaceCategoryTable: the 32 categories with icons, in the sprite sheets' order.
#include "sdk/places/NVXAutocompleteViewController.h"
#include "sdk/places/NVXBaseResources.h"
#include "sdk/places/NVXDeveloperLog.h"
#include "sdk/places/NVXEmbeddedPlacesBackend.h"
#include "sdk/places/NVXHTMLAttributions.h"
#include "sdk/places/NVXPlace.h"
#include "sdk/places/NVXPlaceCategoryTable.h"
#include "sdk/places/NVXPlaceLikelihood.h"
#include "sdk/places/NVXPlacePickerResult.h"
#include "sdk/places/NVXPlaceTableViewCell.h"
#include "sdk/places/NVXPlacesBackend.h"
#include "sdk/places/NVXPlacesClient.h"
#include "sdk/places/NVXPlacesResources.h"
#include "sdk/places/NVXResourceUtils.h"
#include "sdk/places/NVXSDKName.h"
#include "sdk/places/NVXSnapToPlaceResponse.h"
#include "sdk/places/NVXTollexClient.h"
