/*
 * Assembles a real places server from storage, routes, a rate limiter and a session counter, and
 * runs it on a background thread of the test program. The constructor binds the port before
 * starting the thread, so port() is fixed once the object exists. Requests go through a new HTTP
 * client each time, or through rawExchange(), which writes bytes to a plain socket and collects
 * one answer. The destructor stops the server and then joins its thread.
 */
#include "tests/services/TestPlacesServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "services/places/PlacesHttpServer.h"
#include "services/places/PlacesRoutes.h"
#include "services/places/PlacesSessionCounter.h"
#include "services/places/PlacesStorage.h"

TestPlacesServer::TestPlacesServer(Options options) {
  auto storage = std::make_shared<PlacesStorage>(
      PlacesStorage::Settings{options.primary, options.replicas, options.retrySeconds});
  // Two client keys are accepted: the one get() sends and a second for tests that need another
  // client.
  auto routes = std::make_shared<PlacesRoutes>(
      std::set<std::string>{kKey, "other-key"}, storage,
      std::make_shared<PlacesRateLimiter>(options.ratePerSecond, options.burst, options.clock),
      std::make_shared<PlacesSessionCounter>(options.sessionsPerDay));
  server_ = std::make_unique<PlacesHttpServer>(routes, 8);
  // Port 0 asks the system for a free port, and the result is the one chosen.
  port_ = server_->bind("127.0.0.1", 0);
  EXPECT_GT(port_, 0);
  // The thread uses this object until run() returns, so the object must stay at its address.
  thread_ = std::thread([this] { server_->run(); });
}

// stop() has to come first, since join() waits for run() to return. Destroying a thread that is
// still joinable would end the program.
TestPlacesServer::~TestPlacesServer() {
  server_->stop();
  thread_.join();
}

httplib::Client TestPlacesServer::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  return client;
}

// Without the key the header is left out entirely, not sent empty.
httplib::Result TestPlacesServer::get(const std::string& target, bool withKey) const {
  auto c = client();
  httplib::Headers headers;
  if (withKey) headers.emplace("X-Client-Key", kKey);
  return c.Get(target.c_str(), headers);
}

// Returns an empty string when no connection is made, and whatever had arrived when the peer
// closes or 30 s pass without data.
std::string rawExchange(int port, const std::string& request) {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    timeval timeout{30, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // One answer: its headers, then as many bytes as their Content-Length says (bounded by
    // the timeout and a count of reads).
    for (int reads = 0; reads < 1000; ++reads) {
      ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
      // Zero means the peer closed; a negative value is an error or the receive timeout.
      if (got <= 0) break;
      answer.append(buffer, std::size_t(got));
      std::size_t end = answer.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      // Stays 0 without a Content-Length, so reading ends with the headers. A match beyond the
      // blank line belongs to the body and is ignored.
      std::size_t length = 0;
      std::size_t field = answer.find("Content-Length: ");
      if (field != std::string::npos && field < end) length = std::stoul(answer.substr(field + 16));
      // With the blank line found at 100 and a length of 25, the answer is complete at 100 + 4 +
      // 25 = 129 bytes.
      if (answer.size() >= end + 4 + length) break;
    }
  }
  ::close(socket);
  return answer;
}
