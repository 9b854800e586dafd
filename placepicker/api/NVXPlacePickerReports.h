#pragma once

#include <string>

class NSError;
class UIViewController;

// Every message the picker gives the application's developer goes through one of these, which
// hand it to the places family's log functions.

extern const std::string kNVXInvalidViewportMessage;  // "Invalid viewport in NVXPlacePickerConfig."

// The modal picker refused its configuration's viewport (before building error -3).
void NVXReportInvalidViewportConfiguration();
// The picker screen dropped an invalid viewport and starts on the user's location:
// "Locara API Warning: Invalid viewport in NVXPlacePickerConfig. Default viewport has been used."
void NVXLogInvalidViewportDropped();
// A failure that does not reach the application (a search, the text search, a failure the
// embedder's delegate does not take): "Locara API error: <the error's description>".
void NVXLogAPIError(const NSError& error);
// The embeddable picker is about to appear without a delegate.
void NVXReportMissingDelegate(const UIViewController& controller);
