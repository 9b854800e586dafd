/*
 * Turns each logged picker result into a record, keeps it in memory and, when a log path is set,
 * appends it to that file as one JSON line. The record is built and serialised before the lock is
 * taken. The list, the path and the failure flag are then used under one mutex, which stays held
 * during the file write. Callers that read the records get a copy, so later logging cannot change
 * what they hold.
 */
#include "sdk/places/NVXTollexClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSOnce.h"
#include "sdk/maps/NVXCoordinateBounds.h"
#include "sdk/places/NVXPlacePickerResult.h"
#include "sdk/places/NVXRecentPlaces.h"

namespace {

double secondsSinceEpoch() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

nlohmann::json coordinateJSON(CLLocationCoordinate2D coordinate) {
  return {{"latitude", coordinate.latitude}, {"longitude", coordinate.longitude}};
}

}  // namespace

std::shared_ptr<NVXTollexClient> NVXTollexClient::sharedInstance() {
  static dispatch_once_t once;
  static std::shared_ptr<NVXTollexClient> instance;
  dispatch_once(once, [] { instance = std::shared_ptr<NVXTollexClient>(new NVXTollexClient()); });
  return instance;
}

void NVXTollexClient::logPlacePickerResultBounds(std::shared_ptr<NVXPlacePickerResult> result,
                                                 std::shared_ptr<NVXCoordinateBounds> bounds) {
  NVXTollexPlacePickerRecord record;
  // A null result still makes a record, with no place ID and 0 for both numbers.
  if (result) {
    if (result->place()) record.placeID = result->place()->placeID();
    NVXRecentPlaces::sharedRecentPlaces()->addPlace(result->place());
    record.placeFrom = result->placeFrom();
    record.placeIndex = result->placeIndex();
  }
  if (bounds && bounds->isValid())
    record.bounds = NVXTollexPlacePickerRecord::Bounds{bounds->northEast(), bounds->southWest()};
  record.timestamp = secondsSinceEpoch();
  // Must come before the push below, which moves the record's contents away.
  std::string line = jsonLineForRecord(record) + "\n";

  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back(std::move(record));
  // With 1000 records kept, the next one makes 1001 and the oldest goes.
  while (records_.size() > kMaxKeptRecords)
    records_.pop_front();
  if (logFilePath_) appendToFile(*logFilePath_, line);
}

std::vector<NVXTollexPlacePickerRecord> NVXTollexClient::records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {records_.begin(), records_.end()};
}

// Empties only the list in memory; lines already in the log file stay.
void NVXTollexClient::clearRecords() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

std::optional<std::string> NVXTollexClient::logFilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logFilePath_;
}

void NVXTollexClient::setLogFilePath(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(mutex_);
  logFilePath_ = std::move(path);
  // Cleared so that the first failure on the new path is reported even if the old path had already
  // failed.
  reportedFailure_ = false;
}

std::string NVXTollexClient::jsonLineForRecord(const NVXTollexPlacePickerRecord& record) {
  nlohmann::ordered_json json;
  json["event"] = "place_picker_result";
  json["placeID"] = record.placeID ? nlohmann::ordered_json(*record.placeID) : nullptr;
  json["placeFrom"] = record.placeFrom;
  json["placeIndex"] = record.placeIndex;
  if (record.bounds) {
    json["bounds"] = {{"northEast", coordinateJSON(record.bounds->northEast)},
                      {"southWest", coordinateJSON(record.bounds->southWest)}};
  } else {
    json["bounds"] = nullptr;
  }
  json["timestamp"] = record.timestamp;
  // A place ID is outside data: invalid UTF-8 in it is replaced rather than thrown on.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The caller must hold mutex_, since reportedFailure_ is used here without locking.
void NVXTollexClient::appendToFile(const std::string& path, const std::string& line) {
  auto fail = [&](const char* what, int error) {
    if (reportedFailure_) return;
    reportedFailure_ = true;
    NSLog("NVXTollexClient: cannot " + std::string(what) + " the usage log " + path + ": " +
          std::strerror(error) + "; records are kept in memory only.");
  };
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail("open", errno);
    return;
  }
  ssize_t written;
  // Trying again cannot double the line: a write that fails with EINTR has written nothing.
  do {
    written = ::write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    fail("write to", errno);
  } else if (static_cast<std::size_t>(written) < line.size()) {
    // Disk full, most likely: take the partial line back off so that the file stays whole lines.
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    // If 120 bytes of a 200-byte line went in and the offset is now 1120, the file is cut back to
    // 1000. A failed lseek gives -1 and skips the cut.
    if (end >= written) (void)!::ftruncate(fd, end - written);
    // A short write sets no errno, so the error is named here.
    fail("write to", ENOSPC);
  } else {
    reportedFailure_ = false;
  }
  ::close(fd);
}
