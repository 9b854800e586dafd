/*
 * Runs the places service for the end-to-end tests by calling tools/places-service.sh and by
 * signalling the servers through the pid files in the deployment folder. The first call of
 * shared() makes the one attempt to start it, and either the instance or a skip reason is kept in
 * function-local statics for later callers. start() fills in the folder and the ports before its
 * first script() call, because environment() passes them to the script on each run. A global test
 * environment calls shutDown() after the last test, which stops the service and removes its
 * folder.
 */
#include "tests/e2e/PlacesDeployment.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/FakePlacesServer.h"

namespace {

std::string pgBin() {
  const char* bin = std::getenv("NVX_PG_BIN");
  return bin && *bin ? bin : "/usr/lib/postgresql/15/bin";
}

// Null until a start succeeds and again after shutDown(); shared() hands out the raw pointer, so
// callers must not keep it beyond the end of the tests.
std::unique_ptr<PlacesDeployment>& instance() {
  static std::unique_ptr<PlacesDeployment> deployment;
  return deployment;
}

std::string& reason() {
  static std::string text;
  return text;
}

// Takes the deployment down after the last test.
class DeploymentEnvironment : public testing::Environment {
  void TearDown() override { PlacesDeployment::shutDown(); }
};
// Registered while statics are initialized, before the tests run. GoogleTest owns the environment
// from then on and deletes it.
testing::Environment* const kDeploymentEnvironment =
    testing::AddGlobalTestEnvironment(new DeploymentEnvironment);

int pidIn(const std::string& file) {
  std::ifstream in(file);
  // Stays 0 when the file is missing or empty. Callers must rule out 0 before kill(), which would
  // take it as this program's whole process group.
  int pid = 0;
  in >> pid;
  return pid;
}

}  // namespace

PlacesDeployment* PlacesDeployment::shared() {
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failed start is not repeated by each test: later calls return
    // null at once and the tests skip with the stored reason.
    tried = true;
    if (access((pgBin() + "/initdb").c_str(), X_OK) != 0) {
      reason() = "the PostgreSQL binaries are missing in " + pgBin() +
                 " (make setup installs them); the end-to-end service tests are skipped";
    } else {
      std::unique_ptr<PlacesDeployment> deployment(new PlacesDeployment);
      std::string failure;
      if (deployment->start(&failure)) {
        instance() = std::move(deployment);
      } else {
        // A start can fail halfway, with some processes already up; this takes them down and
        // removes the folder.
        deployment->stop();
        // The binaries are there, so a deployment that does not start is a failure.
        ADD_FAILURE() << "the places service did not start: " << failure;
        reason() = "the places service did not start";
      }
    }
  }
  return instance().get();
}

const std::string& PlacesDeployment::skipReason() { return reason(); }

void PlacesDeployment::shutDown() {
  if (instance()) instance()->stop();
  instance().reset();
}

std::string PlacesDeployment::balancerURL() const {
  return "http://127.0.0.1:" + std::to_string(balancerPort_);
}

std::string PlacesDeployment::environment() const {
  // Free ports of their own for everything that listens: other deployments may run beside.
  return "NVX_SERVICE_DIR=" + folder_ + " NVX_PRIMARY_PORT=" + std::to_string(poolerPort_ + 1) +
         " NVX_REPLICA_PORT=" + std::to_string(poolerPort_ + 2) +
         " NVX_POOLER_PORT=" + std::to_string(poolerPort_) +
         " NVX_SERVER1_PORT=" + std::to_string(serverPorts_[0]) +
         " NVX_SERVER2_PORT=" + std::to_string(serverPorts_[1]) +
         " NVX_BALANCER_PORT=" + std::to_string(balancerPort_);
}

bool PlacesDeployment::script(const std::string& arguments, std::string* output) const {
  std::string command = environment() + " bash " + std::string(NVX_SOURCE_DIR) +
                        "/tools/places-service.sh " + arguments + " 2>&1";
  // The pipe carries standard output only, so the command's 2>&1 is what brings error messages
  // into the text. It is read to its end before pclose() collects the exit status.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return status == 0;
}

bool PlacesDeployment::start(std::string* failure) {
  char folder[] = "/tmp/nvx-places-e2e-XXXXXX";
  if (!mkdtemp(folder)) {
    *failure = "no temporary folder";
    return false;
  }
  folder_ = folder;
  // The sockets of the two database nodes are named after these ports in the folder; the
  // pooler, the servers and the balancer listen on the loopback interface.
  poolerPort_ = FakePlacesServer::unusedPort();
  serverPorts_[0] = FakePlacesServer::unusedPort();
  serverPorts_[1] = FakePlacesServer::unusedPort();
  balancerPort_ = FakePlacesServer::unusedPort();
  std::string output;
  std::string build = NVX_BUILD_DIR;
  // The fixture is loaded only once the service is up. Each run replaces the output, so the
  // failure text comes from the step that failed.
  if (!script("up " + build, &output) || !script("load fixture " + build, &output)) {
    *failure = output;
    return false;
  }
  std::ifstream keys(folder_ + "/secrets/client-keys");
  if (!std::getline(keys, clientKey_) || clientKey_.empty()) {
    *failure = "no client key in " + folder_ + "/secrets/client-keys";
    return false;
  }
  return true;
}

void PlacesDeployment::stop() {
  // The folder name doubles as the mark that there is something to stop. It is cleared at the end,
  // so a second call does nothing.
  if (folder_.empty()) return;
  std::string output;
  if (!script("down", &output)) ADD_FAILURE() << "the places service did not stop: " << output;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  folder_.clear();
}

void PlacesDeployment::killServer(int server) {
  int pid = pidIn(folder_ + "/server" + std::to_string(server) + ".pid");
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  // Gone once reaped (the deployment script, like `up`, tells a running server by its pid),
  // which takes a moment; a minute at most.
  for (int i = 0; i < 6000 && kill(pid, 0) == 0; ++i) usleep(10'000);
}

bool PlacesDeployment::isServerRunning(int server) const {
  int pid = pidIn(folder_ + "/server" + std::to_string(server) + ".pid");
  // Signal 0 delivers nothing and only asks whether the process exists.
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // A killed server not yet reaped is no longer running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  // The third field of the stat line is the process state, and Z is a zombie, for which kill(pid,
  // 0) still succeeds.
  return state != "Z";
}

bool PlacesDeployment::restore(std::string* output) {
  return script("up " + std::string(NVX_BUILD_DIR), output);
}

bool PlacesDeployment::drainServer(int server, bool drained, std::string* output) {
  // For example, server 1 with drained true runs "drain server1". The number is not checked here;
  // the script refuses an unknown server and its message lands in the output.
  return script(std::string(drained ? "drain" : "undrain") + " server" + std::to_string(server),
                output);
}

void PlacesDeployment::freezeServer(int server, bool frozen) {
  int pid = pidIn(folder_ + "/server" + std::to_string(server) + ".pid");
  if (pid > 0) kill(pid, frozen ? SIGSTOP : SIGCONT);
}

bool PlacesDeployment::stopNode(const std::string& node) {
  return script("node-stop " + folder_ + " " + node);
}
