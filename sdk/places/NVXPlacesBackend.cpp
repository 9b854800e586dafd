/*
 * Defines the backend interface's virtual destructor out of line.
 */
#include "sdk/places/NVXPlacesBackend.h"

NVXPlacesBackend::~NVXPlacesBackend() = default;
