/*
 * Puts an HTTP server in front of the routes: each request is checked against the size bounds,
 * turned into a PlacesRequest, and the answer is copied back into the library's response. The
 * constructor sets up limits and handlers, after which bind() must succeed before run() blocks to
 * serve. stop() is meant for another thread, and the atomic started_ flag links the two.
 */
#include "services/places/PlacesHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "services/places/PlacesRoutes.h"

namespace {

constexpr const char* kJSON = "application/json; charset=utf-8";

void write(const PlacesResponse& answer, httplib::Response& response) {
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  if (!answer.body.empty()) response.set_content(answer.body, kJSON);
}

// Rebuilds the size from the parsed request. The 12 covers two spaces, "HTTP/1.1" and the line
// end; a parameter adds 2 for its "=" and the "?" or "&" before it, so "?q=ab" counts 5.
std::size_t headerBytes(const httplib::Request& request) {
  // Method, target and version, then each "name: value\r\n".
  std::size_t bytes = request.method.size() + request.path.size() + 12;
  for (const auto& [name, value] : request.params) bytes += name.size() + value.size() + 2;
  for (const auto& [name, value] : request.headers) bytes += name.size() + value.size() + 4;
  return bytes;
}

}  // namespace

PlacesHttpServer::PlacesHttpServer(std::shared_ptr<const PlacesRoutes> routes, int threads)
    : routes_(std::move(routes)), server_(std::make_unique<httplib::Server>()) {
  // The library calls this when it starts listening, after the constructor has returned, so
  // threads is captured by value. The server takes ownership of the pool.
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
  server_->set_payload_max_length(kMaxBodyBytes);
  // Small answers go out at once rather than waiting for the client's acknowledgement.
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(10000);
  server_->set_keep_alive_timeout(10);
  server_->set_read_timeout(10);
  server_->set_write_timeout(10);

  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    if (headerBytes(request) > kMaxHeaderBytes) {
      write(PlacesRoutes::error(431, "too_large", "the request's headers are too large"),
            response);
      return;
    }
    // The bound is inclusive: a body of 4096 bytes passes and one of 4097 is refused.
    if (request.body.size() > kMaxBodyBytes) {
      write(PlacesRoutes::error(413, "too_large", "the request's body is too large"), response);
      return;
    }
    PlacesRequest place;
    place.method = request.method;
    place.path = request.path;
    place.parameters.insert(request.params.begin(), request.params.end());
    if (request.has_header("X-Client-Key")) {
      // A repeated header is refused because reading it would return the first value and silently
      // ignore the others.
      if (request.get_header_value_count("X-Client-Key") > 1) {
        write(PlacesRoutes::error(400, "invalid_request", "give one X-Client-Key header"),
              response);
        return;
      }
      place.clientKey = request.get_header_value("X-Client-Key");
    }
    write(routes_->handle(place), response);
  };
  const std::string everything = ".*";
  server_->Get(everything, handler);
  server_->Post(everything, handler);
  server_->Put(everything, handler);
  server_->Patch(everything, handler);
  server_->Delete(everything, handler);
  server_->Options(everything, handler);

  // What the library answers by itself (a malformed request, 413, 414, an unknown method)
  // gets the protocol's error body; the routes' own answers carry theirs already.
  server_->set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
    // An answer that already has a body is left as it is, so the routes' own error codes and
    // messages are not overwritten.
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    auto answer = PlacesRoutes::error(response.status, PlacesRoutes::codeForStatus(response.status),
                                      "the request was refused (HTTP " +
                                          std::to_string(response.status) + ")");
    response.set_content(answer.body, kJSON);
    return httplib::Server::HandlerResponse::Handled;
  }));
}

PlacesHttpServer::~PlacesHttpServer() {
  stop();
}

int PlacesHttpServer::bind(const std::string& host, int port) {
  if (port == 0) return server_->bind_to_any_port(host);
  return server_->bind_to_port(host, port) ? port : -1;
}

bool PlacesHttpServer::run() {
  // Set before listening starts, so that a stop() arriving in between knows there is a server to
  // wait for.
  started_ = true;
  return server_->listen_after_bind();
}

void PlacesHttpServer::stop() {
  // The exchange lets one caller through for each run(). A second stop(), such as the destructor's
  // after an explicit one, returns at once.
  if (!started_.exchange(false)) return;
  // run() has begun; the library marks itself running a moment later (at most ~1 s here).
  for (int tries = 0; tries < 1000 && !server_->is_running(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}
