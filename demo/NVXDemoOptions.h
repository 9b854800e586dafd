#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/location/CLLocation.h"

class NVXCoordinateBounds;

// The device screen the picker is shown on: points and pixels per point.
struct NVXDemoScreenSize {
  double width = 390;
  double height = 844;
  double scale = 3;
};

// What the command line asked for.
struct NVXDemoOptions {
  // Zürich main station: where the simulated device is unless told otherwise.
  static constexpr CLLocationCoordinate2D kDefaultLocation{47.37771, 8.54015};

  // The map area to open on; none: the device location.
  std::shared_ptr<NVXCoordinateBounds> viewport;
  // The simulated device location; none for a device that has no fix (until a script gives
  // one).
  std::optional<CLLocationCoordinate2D> location = kDefaultLocation;
  int64_t searchType = 1;
  // A language code for the texts ("de", "fr-CH"); none: the environment's languages.
  std::optional<std::string> language;
  // None: the platform's default screen.
  std::optional<NVXDemoScreenSize> screen;
  // The device's appearance setting: light unless dark is asked for.
  bool darkAppearance = false;
  // A folder for a PNG of every frame shown.
  std::optional<std::string> framesFolder;
  std::optional<std::string> scriptPath;
  // The places database to answer from; none: the one the places service finds.
  std::optional<std::string> databasePath;
  // A places server to pick through instead of the database ("http://127.0.0.1:8080"), and a
  // file whose first line is the client key (else the key comes from $NVX_PLACES_CLIENT_KEY).
  std::optional<std::string> placesServiceURL;
  std::optional<std::string> placesKeyFile;
  bool noWindow = false;
  bool help = false;
};

// The options, or why they were refused.
struct NVXDemoOptionsParseResult {
  NVXDemoOptions options;
  // Empty when the options are fine.
  std::string error;
};
