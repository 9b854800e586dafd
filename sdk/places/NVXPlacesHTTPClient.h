#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSObject.h"

// One request to the places service.
struct NVXPlacesHTTPRequest {
  // GET unless set; a POST carries an empty body.
  bool post = false;
  std::string url;
  // "Name: value" lines.
  std::vector<std::string> headers;
  // Whether sending it twice does no harm, so a failed attempt may be repeated.
  bool safeToRepeat = true;
};

// How a request ended after its last attempt.
struct NVXPlacesHTTPResponse {
  enum class Outcome {
    // An HTTP answer came, of any status.
    Answered,
    // No connection, or it broke before the answer was complete.
    ConnectionFailed,
    TimedOut,
    // The answer was larger than the client accepts; it was cut off.
    TooLarge,
    // The client was released before the request ended.
    GivenUp,
    // Anything else the transfer library reports (a malformed URL, out of memory).
    Failed,
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;
  std::string body;
  // The transfer library's words for a failure.
  std::string failureDescription;
  int attempts = 0;
};

struct NVXPlacesHTTPClientSettings {
  double connectTimeoutSeconds = 3;
  double requestTimeoutSeconds = 8;
  int retryCount = 2;
  double retryBackoffSeconds = 0.25;
  std::size_t maxPendingRequests = 32;
  std::size_t maxAnswerBytes = 1024 * 1024;
};

// HTTP on a thread of its own (libcurl's multi interface): requests run side by side over
// kept-alive connections, each attempt bounded by the timeouts. A request that is safe to
// repeat is tried again after a connection failure, a timeout or a 5xx answer, up to
// retryCount times, waiting retryBackoffSeconds and then twice as long each time; one that is
// not is sent once, on a connection of its own (a reused connection that broke would make the
// transfer library send it again).
//
// Each completion is called once, on the client's thread: with the answer, or with GivenUp
// when the client is released first, before its destructor returns. Nothing is called once
// the destructor has returned (unless the last reference goes inside a completion: the
// thread then ends on its own).
class NVXPlacesHTTPClient final : public NSObject {
 public:
  using Completion = std::function<void(NVXPlacesHTTPResponse)>;

  static std::shared_ptr<NVXPlacesHTTPClient> initWithSettings(NVXPlacesHTTPClientSettings settings);
  ~NVXPlacesHTTPClient() override;

  // From any thread. False, leaving the completion uncalled, when maxPendingRequests are
  // waiting or in flight already.
  bool performRequestCompletion(NVXPlacesHTTPRequest request, Completion completion);

 private:
  struct State;
  explicit NVXPlacesHTTPClient(NVXPlacesHTTPClientSettings settings);

  std::shared_ptr<State> state_;
  std::thread worker_;
};
