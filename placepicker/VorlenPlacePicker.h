#pragma once

// Everything an application needs to let its user pick a place: the configuration, the error
// domain, the one-call modal picker and the embeddable picker view controller, and the place
// records the outcome carries.
#include "placepicker/api/NVXPlacePicker.h"
#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/api/NVXPlacePickerError.h"
#include "placepicker/api/NVXPlacePickerViewController.h"
#include "placepicker/outside/Maps.h"
#include "placepicker/outside/Places.h"
