/*
 * Runs HTTP requests on one worker thread that drives a libcurl multi handle, and hands each
 * result to the caller's completion. A caller's request is queued under the mutex and the worker's
 * poll is woken; the worker then moves it from `incoming` to `waiting`, and to `running` once its
 * start time has come. A finished attempt either returns to `waiting` for a retry or is completed,
 * and ownership of the transfer moves with it at each step. Once stopping is set, the worker
 * leaves its loop, releases its handles and completes what is left as given up.
 */
#include "sdk/places/NVXPlacesHTTPClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The transfer library's global set-up, once per process, before the first handle.
void initializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds up and keeps the result between 1 ms and one day: 0.0004 s gives 1, 0.25 s gives 250. The
// lower bound matters because libcurl reads a timeout of 0 as "use the default" or "no limit".
long milliseconds(double seconds) {
  return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, 86'400'000.0));
}

// Idle easy handles kept for the next transfers (their DNS and TLS state is reused; the
// connections themselves live in the multi handle's cache).
constexpr std::size_t kIdleHandlesKept = 4;

// One request from its arrival to its completion, across its attempts.
struct HTTPTransfer {
  NVXPlacesHTTPRequest request;
  NVXPlacesHTTPClient::Completion completion;
  // Raised when start() takes the transfer up, so it stays 0 for a request given up before its
  // first attempt.
  int attempts = 0;
  // The earliest moment the next attempt may start: the time of pick-up at first, the end of the
  // backoff for a retry.
  Clock::time_point startAt;
  // Of the attempt running now.
  CURL* easy = nullptr;
  // libcurl does not copy this list, so it must outlive the attempt; endAttempt frees it.
  curl_slist* headerList = nullptr;
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace

// Held by shared_ptr from both the client and the worker's lambda, so a detached worker can still
// use it after the client is gone.
struct NVXPlacesHTTPClient::State {
  explicit State(NVXPlacesHTTPClientSettings s) : settings(s) {}

  const NVXPlacesHTTPClientSettings settings;
  CURLM* multi = nullptr;

  // Guards incoming, pending and stopping, and keeps `multi` valid while another thread wakes it.
  // It is not held while a completion runs.
  std::mutex mutex;
  std::deque<std::unique_ptr<HTTPTransfer>> incoming;
  // Requests taken and not completed yet, wherever they are.
  std::size_t pending = 0;
  bool stopping = false;

  // Worker thread only.
  std::vector<std::unique_ptr<HTTPTransfer>> waiting;
  std::map<CURL*, std::unique_ptr<HTTPTransfer>> running;
  std::vector<CURL*> idleHandles;

  void run();
  void takeIncoming();
  void startDueTransfers();
  void start(std::unique_ptr<HTTPTransfer> transfer);
  void collectFinished();
  void finish(std::unique_ptr<HTTPTransfer> transfer, CURLcode result);
  void endAttempt(HTTPTransfer& transfer);
  void complete(std::unique_ptr<HTTPTransfer> transfer, NVXPlacesHTTPResponse response);
  int pollTimeoutMilliseconds() const;
  void giveUpEverything();
};

namespace {

// Counts bytes as libcurl delivers them, after any decompression, so a small compressed answer
// cannot grow past the limit. With a limit of 1000 and 900 bytes held, 100 more are accepted and
// 101 are refused.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<HTTPTransfer*>(user);
  std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// Checks tooLarge first: a refusal by writeBody reaches here as CURLE_WRITE_ERROR, which the
// switch would report as Failed.
NVXPlacesHTTPResponse::Outcome outcomeFor(CURLcode result, const HTTPTransfer& transfer) {
  using Outcome = NVXPlacesHTTPResponse::Outcome;
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return Outcome::TooLarge;
  switch (result) {
    case CURLE_OK:
      return Outcome::Answered;
    case CURLE_OPERATION_TIMEDOUT:
      return Outcome::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return Outcome::ConnectionFailed;
    default:
      return Outcome::Failed;
  }
}

// Retries what may pass with time. A 503 is tried again, while a 404 or 429 goes to the caller as
// it is.
bool worthRetrying(const NVXPlacesHTTPResponse& response) {
  using Outcome = NVXPlacesHTTPResponse::Outcome;
  switch (response.outcome) {
    case Outcome::ConnectionFailed:
    case Outcome::TimedOut:
      return true;
    case Outcome::Answered:
      return response.status >= 500;
    default:
      return false;
  }
}

}  // namespace

std::shared_ptr<NVXPlacesHTTPClient> NVXPlacesHTTPClient::initWithSettings(
    NVXPlacesHTTPClientSettings settings) {
  return std::shared_ptr<NVXPlacesHTTPClient>(new NVXPlacesHTTPClient(settings));
}

NVXPlacesHTTPClient::NVXPlacesHTTPClient(NVXPlacesHTTPClientSettings settings)
    : state_(std::make_shared<State>(settings)) {
  initializeCurlOnce();
  state_->multi = curl_multi_init();
  // Started last, since run() uses the multi handle at once. The thread name has 15 characters,
  // the most Linux accepts.
  worker_ = std::thread([state = state_] {
    pthread_setname_np(pthread_self(), "nvx-places-http");
    state->run();
  });
}

NVXPlacesHTTPClient::~NVXPlacesHTTPClient() {
  {
    // Under the lock: the worker cleans the multi handle up under it once it has stopped.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    curl_multi_wakeup(state_->multi);
  }
  // A completion that releases the last reference ends up here on the worker itself; the
  // worker then finishes on its own, with the state it shares.
  if (worker_.get_id() == std::this_thread::get_id()) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

bool NVXPlacesHTTPClient::performRequestCompletion(NVXPlacesHTTPRequest request,
                                                   Completion completion) {
  auto transfer = std::make_unique<HTTPTransfer>();
  transfer->request = std::move(request);
  transfer->maxBytes = state_->settings.maxAnswerBytes;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Limit check and count share one lock, so two callers arriving with one place left cannot
    // both get in.
    if (state_->stopping || state_->pending >= state_->settings.maxPendingRequests) return false;
    transfer->completion = std::move(completion);
    ++state_->pending;
    state_->incoming.push_back(std::move(transfer));
    curl_multi_wakeup(state_->multi);
  }
  return true;
}

// Each pass picks up new requests, starts the due ones, lets libcurl move data and settles
// finished attempts before sleeping. Polling comes last so that its timeout takes in the retries
// just scheduled.
void NVXPlacesHTTPClient::State::run() {
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
    }
    takeIncoming();
    startDueTransfers();
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    collectFinished();
    // A wakeup sent before the poll begins is remembered by libcurl and makes it return at once,
    // so a request queued in between does not wait out the timeout.
    curl_multi_poll(multi, nullptr, 0, pollTimeoutMilliseconds(), nullptr);
  }
  giveUpEverything();
}

void NVXPlacesHTTPClient::State::takeIncoming() {
  std::lock_guard<std::mutex> lock(mutex);
  auto now = Clock::now();
  while (!incoming.empty()) {
    incoming.front()->startAt = now;
    waiting.push_back(std::move(incoming.front()));
    incoming.pop_front();
  }
}

void NVXPlacesHTTPClient::State::startDueTransfers() {
  auto now = Clock::now();
  // Transfers not yet due go to the front and stay; the due ones are moved out in their order of
  // arrival. A new request is due in the same pass, as its startAt was read from the clock
  // earlier.
  auto due = std::stable_partition(waiting.begin(), waiting.end(),
                                   [now](const auto& transfer) { return transfer->startAt > now; });
  std::vector<std::unique_ptr<HTTPTransfer>> starting(std::make_move_iterator(due),
                                                  std::make_move_iterator(waiting.end()));
  waiting.erase(due, waiting.end());
  for (auto& transfer : starting) start(std::move(transfer));
}

void NVXPlacesHTTPClient::State::start(std::unique_ptr<HTTPTransfer> transfer) {
  CURL* easy = nullptr;
  if (!idleHandles.empty()) {
    easy = idleHandles.back();
    idleHandles.pop_back();
    // Clears the options of the previous transfer, which pointed into its memory, but keeps the
    // DNS and TLS session caches.
    curl_easy_reset(easy);
  } else {
    easy = curl_easy_init();
  }
  ++transfer->attempts;
  // Completed as Failed, the response's default outcome, without a retry.
  if (!easy) {
    NVXPlacesHTTPResponse response;
    response.failureDescription = "the transfer library could not make a handle";
    response.attempts = transfer->attempts;
    complete(std::move(transfer), std::move(response));
    return;
  }
  HTTPTransfer& t = *transfer;
  t.easy = easy;
  t.body.clear();
  t.tooLarge = false;
  t.errorBuffer[0] = '\0';
  for (const std::string& header : t.request.headers)
    t.headerList = curl_slist_append(t.headerList, header.c_str());
  curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for timeouts, which is unsafe in a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(settings.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(settings.requestTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // Lets libcurl refuse by the announced length before the body is read; writeBody covers answers
  // that announce none or expand when decoded.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  if (t.request.post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
  }
  if (!t.request.safeToRepeat) {
    // FRESH_CONNECT avoids an existing connection, and FORBID_REUSE closes this one afterwards so
    // that no later request picks it up.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  curl_multi_add_handle(multi, easy);
  // Moving the unique_ptr leaves the HTTPTransfer at its address, so the pointers given to libcurl
  // above stay valid.
  running.emplace(easy, std::move(transfer));
}

void NVXPlacesHTTPClient::State::collectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = running.find(message->easy_handle);
    if (found == running.end()) continue;
    std::unique_ptr<HTTPTransfer> transfer = std::move(found->second);
    running.erase(found);
    // The result is passed by value because the message is no longer valid once endAttempt removes
    // the handle from the multi handle.
    finish(std::move(transfer), message->data.result);
  }
}

// Reads the status and error text first, since endAttempt may destroy the easy handle. A 5xx
// answer that has used up its retries still reaches the caller as Answered, with its body.
void NVXPlacesHTTPClient::State::finish(std::unique_ptr<HTTPTransfer> transfer, CURLcode result) {
  NVXPlacesHTTPResponse response;
  response.outcome = outcomeFor(result, *transfer);
  response.attempts = transfer->attempts;
  if (response.outcome == NVXPlacesHTTPResponse::Outcome::Answered) {
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer->body);
  } else {
    response.failureDescription =
        transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(result);
  }
  endAttempt(*transfer);
  // With retryCount 2 and a backoff of 0.25 s, the first failure waits 0.25 s, the second 0.5 s,
  // and the third attempt is final.
  if (transfer->request.safeToRepeat && transfer->attempts <= settings.retryCount &&
      worthRetrying(response)) {
    double wait = settings.retryBackoffSeconds * std::pow(2.0, transfer->attempts - 1);
    transfer->startAt =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
    waiting.push_back(std::move(transfer));
    return;
  }
  complete(std::move(transfer), std::move(response));
}

// The handle leaves the multi handle before it is pooled or destroyed, and the header list is
// freed only after that, when libcurl no longer reads it.
void NVXPlacesHTTPClient::State::endAttempt(HTTPTransfer& transfer) {
  if (transfer.easy) {
    curl_multi_remove_handle(multi, transfer.easy);
    if (idleHandles.size() < kIdleHandlesKept) {
      idleHandles.push_back(transfer.easy);
    } else {
      curl_easy_cleanup(transfer.easy);
    }
    transfer.easy = nullptr;
  }
  curl_slist_free_all(transfer.headerList);
  transfer.headerList = nullptr;
}

// Gives the place back before calling out, so a completion can queue a follow-up request even when
// the client was full. The lock is released by then, as performRequestCompletion takes the same
// mutex.
void NVXPlacesHTTPClient::State::complete(std::unique_ptr<HTTPTransfer> transfer,
                                          NVXPlacesHTTPResponse response) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    --pending;
  }
  Completion completion = std::move(transfer->completion);
  transfer.reset();
  if (completion) completion(std::move(response));
}

int NVXPlacesHTTPClient::State::pollTimeoutMilliseconds() const {
  // The transfer library wakes the poll for its own sockets and timers; this bounds the wait
  // for the next retry.
  auto longest = std::chrono::milliseconds(1000);
  auto now = Clock::now();
  for (const auto& transfer : waiting) {
    // The added millisecond makes up for truncation: 249.6 ms left becomes 250. Without it, the
    // last fraction before a retry would give a timeout of 0 and a busy loop.
    auto until = std::chrono::duration_cast<std::chrono::milliseconds>(transfer->startAt - now) +
                 std::chrono::milliseconds(1);
    longest = std::max(std::chrono::milliseconds(0), std::min(longest, until));
  }
  return static_cast<int>(longest.count());
}

// Runs on the worker after its loop. The transfers are gathered and the handles released before
// the first completion is called, so completions find no half-dismantled state.
void NVXPlacesHTTPClient::State::giveUpEverything() {
  std::vector<std::unique_ptr<HTTPTransfer>> left;
  for (auto& [easy, transfer] : running) {
    endAttempt(*transfer);
    left.push_back(std::move(transfer));
  }
  running.clear();
  for (auto& transfer : waiting) left.push_back(std::move(transfer));
  waiting.clear();
  for (CURL* easy : idleHandles) curl_easy_cleanup(easy);
  idleHandles.clear();
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& transfer : incoming) left.push_back(std::move(transfer));
    incoming.clear();
    // Comes after the easy handles are removed and cleaned up, the order libcurl asks for. No
    // request can arrive later, because stopping is already set.
    curl_multi_cleanup(multi);
    multi = nullptr;
  }
  for (auto& transfer : left) {
    NVXPlacesHTTPResponse response;
    response.outcome = NVXPlacesHTTPResponse::Outcome::GivenUp;
    response.attempts = transfer->attempts;
    response.failureDescription = "the places service client was released";
    complete(std::move(transfer), std::move(response));
  }
}
