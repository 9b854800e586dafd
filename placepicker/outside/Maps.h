#pragma once

// The module's only door to the map component. What the module relies on:
//
// - NVXMapView is a UIView. Its camera target is drawn at the centre of the area inside its
//   padding; projection's coordinateForPoint reads the map under a point of the view; every
//   camera change reports mapViewWillMove (gesture true only for user gestures), each position
//   (mapViewDidChangeCameraPosition) and, once at rest, mapViewIdleAtCameraPosition, also for
//   moveCamera calls made before the map is in a window. clear() takes every marker off the
//   map; the markers survive and can be put back. myLocation is observable as "myLocation"
//   and announced on the main thread. The my-location button sits padding plus uiInsets above
//   the bottom edge; its taps and marker taps reach the delegate, whose answer true stops the
//   map's own handling. The delegate is not owned.
// - NVXMarker: a marker at a coordinate with the standard image and ground anchor; any object
//   as user data, read back as the same object. markerImageWithColor with no colour is the
//   standard image; kNVXMarkerDefaultGroundAnchor is where it meets the ground.
// - NVXCameraUpdate: fitBounds (inside the padded area), setTargetZoom, zoomTo, setTarget.
// - NVXMapStyle::styleWithJSONStringError accepts the picker's style text.
// - NVXCoordinateBounds: isValid is false for NaN, out-of-range or empty corners;
//   initWithRegion covers a visible region.
// - NVXLocationSource: the device location's supplier; a map follows the one it is given
//   (setLocationSource) and hears its fixes on the main run loop.
#include "sdk/maps/NVXCameraPosition.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/maps/NVXMapStyle.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMapViewDelegate.h"
#include "sdk/maps/NVXMarker.h"
#include "sdk/maps/NVXProjection.h"
#include "sdk/maps/NVXUISettings.h"
#include "sdk/maps/NVXVisibleRegion.h"
