/*
 * Serves scripted answers over real loopback HTTP and lets a test control when they go out. Server
 * threads enter State::handle(), which records the request, picks the next answer for its method
 * and path, and may block until a release or a stop. Test threads set scripts, read the records
 * and wait for counts. Both sides share State under one mutex, and a single condition variable
 * announces each change that someone may be waiting for.
 */
#include "tests/support/FakePlacesServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Bounds both sides: a waiting test gets false after it, and a held answer is sent even without a
// release.
constexpr auto kLongestWait = std::chrono::seconds(60);

}  // namespace

// The mutex guards the scripts, records, counters and the stopped flag. The server, thread and
// port are set up by the constructor and used without it.
struct FakePlacesServer::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::pair<std::string, std::string>, std::vector<FakeAnswer>> answers;
  // How many requests each script has answered. It runs on past the end of the list; handle()
  // clamps it.
  std::map<std::pair<std::string, std::string>, std::size_t> served;
  std::vector<FakeRequest> requests;
  std::size_t finished = 0;
  // A running total that is not lowered on release: after two released answers, a test waits for
  // the third with a count of 3.
  std::size_t held = 0;
  // Held answers wait for a release after they came in.
  std::size_t releases = 0;
  bool stopped = false;

  void handle(const httplib::Request& request, httplib::Response& response);
};

// The texts are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
FakeAnswer FakeAnswer::error(int status, const std::string& code, const std::string& message) {
  return json(status, R"({"error":{"code":")" + code + R"(","message":")" + message + R"("}})");
}

FakePlacesServer::FakePlacesServer() : state_(std::make_unique<State>()) {
  // Captures the State and not the outer object. That pointer stays valid because stop() joins the
  // server thread before the State is destroyed.
  auto handler = [state = state_.get()](const httplib::Request& request,
                                        httplib::Response& response) {
    state->handle(request, response);
  };
  state_->server.Get(".*", handler);
  state_->server.Post(".*", handler);
  // Bound and listening once this returns: connections wait in the backlog until the
  // accepting thread runs.
  state_->port = state_->server.bind_to_any_port("127.0.0.1");
  state_->thread = std::thread([state = state_.get()] { state->server.listen_after_bind(); });
  // stop() only ends a server that has started accepting, so wait for that (bounded: a
  // minute at most).
  for (int i = 0; i < 60'000 && !state_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakePlacesServer::~FakePlacesServer() { stop(); }

// Order matters: the flag is set and waiters are woken before the join, otherwise a held handler
// could keep the server thread busy for up to a minute. Later calls return at once, so the
// destructor may follow an explicit stop().
void FakePlacesServer::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stopped) return;
    state_->stopped = true;
  }
  state_->changed.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string FakePlacesServer::baseURL() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

int FakePlacesServer::port() const { return state_->port; }

// Replacing a script also restarts it from its first answer. An empty list gives the 404 answer.
void FakePlacesServer::setAnswers(const std::string& method, const std::string& path,
                                  std::vector<FakeAnswer> answers) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers[{method, path}] = std::move(answers);
  state_->served[{method, path}] = 0;
}

std::vector<FakeRequest> FakePlacesServer::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests;
}

std::size_t FakePlacesServer::requestCount(const std::string& method,
                                           const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::size_t count = 0;
  // Each comparison adds 0 or 1. Query parameters are recorded separately and play no part in the
  // match.
  for (const auto& request : state_->requests)
    count += request.method == method && request.path == path;
  return count;
}

std::size_t FakePlacesServer::finishedCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->finished;
}

// The count covers the server's whole life, so it returns at once when enough requests have
// already ended. False means the time ran out.
bool FakePlacesServer::waitForFinishedCount(std::size_t count) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, kLongestWait,
                                  [&] { return state_->finished >= count; });
}

bool FakePlacesServer::waitForHeldCount(std::size_t count) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, kLongestWait, [&] { return state_->held >= count; });
}

void FakePlacesServer::releaseHeldAnswers() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A counter rather than a flag, so nothing has to be reset between releases and a later held
    // answer cannot be let go by an earlier one.
    ++state_->releases;
  }
  state_->changed.notify_all();
}

// Recording, choosing and holding happen under the lock; the response is filled in after it is
// dropped, from a private copy of the answer. A request is therefore visible in requests() while
// its answer is still held.
void FakePlacesServer::State::handle(const httplib::Request& request,
                                     httplib::Response& response) {
  FakeAnswer answer = FakeAnswer::error(404, "not_found", "no such path");
  {
    std::unique_lock<std::mutex> lock(mutex);
    FakeRequest recorded{request.method, request.path, {}, request.get_header_value("X-Client-Key"),
                         request.remote_port};
    for (const auto& [name, value] : request.params) recorded.parameters.emplace(name, value);
    requests.push_back(std::move(recorded));
    auto script = answers.find({request.method, request.path});
    if (script != answers.end() && !script->second.empty()) {
      std::size_t& next = served[script->first];
      // With two answers the index goes 0, 1, then min(2, 1) = 1, so the last one repeats.
      answer = script->second[std::min(next, script->second.size() - 1)];
      ++next;
    }
    if (answer.behaviour == FakeAnswer::Behaviour::HoldUntilReleased) {
      ++held;
      changed.notify_all();
      // Read under the same lock that raised the held count, so a test that saw the count and then
      // releases is sure to wake this answer. With 3 releases so far, it takes the fourth. The
      // wait gives up the lock, letting other requests through.
      std::size_t releasesBefore = releases;
      changed.wait_for(lock, kLongestWait, [&] { return stopped || releases > releasesBefore; });
    }
  }
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  // Locks the mutex itself, so it must run after the block above has let go of it. It counts
  // failed transfers like successful ones.
  auto markFinished = [this](bool) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++finished;
    }
    changed.notify_all();
  };
  if (answer.body.empty()) {
    markFinished(true);
    return;
  }
  // Here the end is counted by the library's release callback, once it is done with the content
  // provider, not when this function returns.
  if (answer.behaviour == FakeAnswer::Behaviour::CloseMidAnswer) {
    // Announces the whole body, then gives up before writing it: the connection closes with
    // the answer incomplete.
    response.set_content_provider(
        answer.body.size(), "application/json",
        [](std::size_t, std::size_t, httplib::DataSink&) { return false; }, markFinished);
    return;
  }
  response.set_content(answer.body, "application/json");
  // Counted when the answer is handed over, so the client may not have received it yet.
  markFinished(true);
}

// Binding to port 0 makes the system choose a free port, and getsockname() reads back which. The
// socket never listens, so a connection to the port is refused.
int FakePlacesServer::unusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}
