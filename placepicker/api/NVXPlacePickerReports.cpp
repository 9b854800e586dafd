/*
 * Turns the picker's developer messages into calls to the logging functions of the places library,
 * so that callers deal with neither its formats nor its headers.
 */
#include "placepicker/api/NVXPlacePickerReports.h"

#include "placepicker/outside/Places.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIViewController.h"

// Serves as the localization key of error -3's failure reason too.
const std::string kNVXInvalidViewportMessage = "Invalid viewport in NVXPlacePickerConfig.";

void NVXReportInvalidViewportConfiguration() {
  NVXReportErrorInternal(1, 0, 0, 0, 0, "%@", kNVXInvalidViewportMessage);
}

void NVXLogInvalidViewportDropped() {
  // The sentence is spelled out here, so a change to the shared constant does not reach it.
  NVXLogDeveloperMessageImpl(NSStringWithFormat(
      "Locara API Warning: %@",
      "Invalid viewport in NVXPlacePickerConfig. Default viewport has been used."));
}

void NVXLogAPIError(const NSError& error) {
  NVXLogDeveloperMessageImpl(NSStringWithFormat("Locara API error: %@", error.description()));
}

void NVXReportMissingDelegate(const UIViewController& controller) {
  NVXViewControllerLogMissingDelegate(controller);
}
