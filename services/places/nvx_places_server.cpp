// nvx-places-server: the places service over HTTP (PROTOCOL.md), reading PostgreSQL + PostGIS.
//   nvx-places-server [--config settings-file]
// Settings in PlacesServerConfig.h. Stops on SIGINT or SIGTERM, after the requests in hand.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>

#include "services/places/PlacesHttpServer.h"
#include "services/places/PlacesRateLimiter.h"
#include "services/places/PlacesRoutes.h"
#include "services/places/PlacesServerConfig.h"
#include "services/places/PlacesSessionCounter.h"
#include "services/places/PlacesStorage.h"

int main(int argc, char** argv) {
  std::string settingsFile;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--config" && i + 1 < argc) {
      settingsFile = argv[++i];
    } else {
      std::cerr << "usage: nvx-places-server [--config settings-file]\n";
      return 2;
    }
  }
  PlacesServerConfig config;
  try {
    config = PlacesServerConfig::load(settingsFile);
  } catch (const std::exception& failure) {
    std::cerr << "nvx-places-server: " << failure.what() << "\n";
    return 2;
  }

  // The signals go to the thread that waits for them, not to the request threads.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto storage = std::make_shared<PlacesStorage>(PlacesStorage::Settings{
      config.primary, config.replicas, config.retrySeconds,
      std::size_t(config.databaseConnections)});
  auto routes = std::make_shared<PlacesRoutes>(
      std::set<std::string>(config.keys.begin(), config.keys.end()), storage,
      std::make_shared<PlacesRateLimiter>(config.ratePerSecond, config.burst),
      std::make_shared<PlacesSessionCounter>(config.sessionsPerDay));
  PlacesHttpServer server(routes, config.threads);
  int port = server.bind(config.host, config.port);
  if (port < 0) {
    std::cerr << "nvx-places-server: cannot listen on " << config.host << ":" << config.port
              << "\n";
    return 1;
  }
  std::cout << "nvx-places-server: listening on " << config.host << ":" << port << " with "
            << config.replicas.size() << " replica(s)" << std::endl;

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });
  bool served = server.run();
  // Stopped some other way: wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
