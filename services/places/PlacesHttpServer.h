#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
}
class PlacesRoutes;

// The routes served over HTTP/1.1 (cpp-httplib): every method and path goes to the routes;
// requests over the size bounds are refused before they reach them (PROTOCOL.md's bounds),
// and what the library refuses by itself gets the same JSON error body.
class PlacesHttpServer {
 public:
  // Request line and headers together; the library refuses a longer request line (414).
  static constexpr std::size_t kMaxHeaderBytes = 8192;
  static constexpr std::size_t kMaxBodyBytes = 4096;

  PlacesHttpServer(std::shared_ptr<const PlacesRoutes> routes, int threads);
  ~PlacesHttpServer();

  // Binds to the host and port (0: any free port); returns the port, or -1 on failure.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when it could not serve.
  bool run();
  // From any thread; waits until run() has begun, so that a stop never comes too early.
  void stop();

 private:
  std::shared_ptr<const PlacesRoutes> routes_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> started_{false};
};
