#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the fake server answers to one request.
struct FakeAnswer {
  enum class Behaviour {
    Send,
    // Waits until the next releaseHeldAnswers() (or the server stops), then sends.
    HoldUntilReleased,
    // Sends the status line and the headers, then closes the connection before the body, as
    // a server that dies in the middle of its answer.
    CloseMidAnswer,
  };
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  Behaviour behaviour = Behaviour::Send;

  static FakeAnswer json(int status, std::string body) { return {status, std::move(body), {}}; }
  static FakeAnswer error(int status, const std::string& code, const std::string& message);
  static FakeAnswer held(FakeAnswer answer) {
    answer.behaviour = Behaviour::HoldUntilReleased;
    return answer;
  }
  static FakeAnswer closedMidAnswer() {
    return {200, std::string(200, ' '), {}, Behaviour::CloseMidAnswer};
  }
};

// A request as the fake server received it.
struct FakeRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> parameters;
  std::string clientKey;
  int remotePort = 0;
};

// An HTTP server on the loopback interface (cpp-httplib, on threads of its own) that answers
// the places protocol's paths from a script: a list of answers per method and path, one per
// request in order, the last one repeated; other paths are 404. It records every request.
class FakePlacesServer {
 public:
  FakePlacesServer();
  ~FakePlacesServer();
  FakePlacesServer(const FakePlacesServer&) = delete;
  FakePlacesServer& operator=(const FakePlacesServer&) = delete;

  // "http://127.0.0.1:PORT".
  std::string baseURL() const;
  int port() const;

  void setAnswers(const std::string& method, const std::string& path,
                  std::vector<FakeAnswer> answers);
  void setAnswer(const std::string& method, const std::string& path, FakeAnswer answer) {
    setAnswers(method, path, {std::move(answer)});
  }

  std::vector<FakeRequest> requests() const;
  std::size_t requestCount(const std::string& method, const std::string& path) const;
  // Requests whose handling has ended (the answer handed to the server to write).
  std::size_t finishedCount() const;
  // Waits (at most a minute) until `count` requests have ended.
  bool waitForFinishedCount(std::size_t count) const;
  // Waits (at most a minute) until `count` answers have been held, counting released ones.
  bool waitForHeldCount(std::size_t count) const;
  // Sends the answers held now; answers held later wait for the next release.
  void releaseHeldAnswers();

  // Stops listening: further connections are refused. Held answers are released first.
  void stop();

  // A loopback port where nothing listens (bound for a moment, then closed).
  static int unusedPort();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
