#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/location/CLLocation.h"

class NVXCoordinateBounds;
class NVXPlacePickerResult;

// One usage record of a place picker, copied from what was logged.
struct NVXTollexPlacePickerRecord {
  struct Bounds {
    CLLocationCoordinate2D northEast;
    CLLocationCoordinate2D southWest;
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };

  // Absent when the picker returned no result or a result without a place (a cancel).
  std::optional<std::string> placeID;
  int64_t placeFrom = 0;
  int64_t placeIndex = 0;
  // The map area the picker showed; absent when none was given or it was not valid.
  std::optional<Bounds> bounds;
  // Seconds since the Unix epoch.
  double timestamp = 0;
};

// The SDK's usage log. Records are kept in memory (the newest kMaxKeptRecords) for tests and
// diagnostics and, when a file is set, appended to it as JSON lines:
//
//   {"event":"place_picker_result","placeID":"abc","placeFrom":2,"placeIndex":0,
//    "bounds":{"northEast":{"latitude":1.0,"longitude":2.0},"southWest":{...}},
//    "timestamp":1700000000.123}
//
// (one line each; absent values are null). Each line goes to the file in one write(2) in append
// mode, so a crash never leaves half a record and several writers do not interleave; a short
// write is cut back off. Failures are logged through NSLog (once until the next success or
// file change), never thrown. Thread-safe.
class NVXTollexClient final : public NSObject {
 public:
  static constexpr std::size_t kMaxKeptRecords = 1000;

  static std::shared_ptr<NVXTollexClient> sharedInstance();

  // Both may be null. A result's place also becomes the newest of the recent places
  // (NVXRecentPlaces::sharedRecentPlaces()), which the text search offers again.
  void logPlacePickerResultBounds(std::shared_ptr<NVXPlacePickerResult> result,
                                  std::shared_ptr<NVXCoordinateBounds> bounds);

  std::vector<NVXTollexPlacePickerRecord> records() const;
  void clearRecords();

  std::optional<std::string> logFilePath() const;
  // nullopt stops writing to a file.
  void setLogFilePath(std::optional<std::string> path);

  // The JSON line of a record, without the newline.
  static std::string jsonLineForRecord(const NVXTollexPlacePickerRecord& record);

 private:
  NVXTollexClient() = default;

  void appendToFile(const std::string& path, const std::string& line);

  mutable std::mutex mutex_;
  std::deque<NVXTollexPlacePickerRecord> records_;
  std::optional<std::string> logFilePath_;
  bool reportedFailure_ = false;
};
