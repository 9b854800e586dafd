/*
 * Starts a program with fork and execve, collects its two output streams through pipes, and reaps
 * or kills it. Both waitFor and wait gather output through pump, so the child does not stay
 * blocked on a full pipe while a test waits for it. A status_ of -2 means the child has not been
 * reaped yet; wait replaces it, and the destructor reads it to tell whether a kill is still due.
 */
#include "tests/demo/DemoProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DemoProcess::DemoProcess(const std::string& program, const Options& options) {
  int out[2], err[2];
  // Close-on-exec keeps these descriptors out of the executed program; the copies that dup2 makes
  // as 1 and 2 do not carry the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
  std::vector<std::string> argumentStrings{program};
  argumentStrings.insert(argumentStrings.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& a : argumentStrings)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::map<std::string, std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto at = entry.find('=');
    if (at != std::string::npos) environment[entry.substr(0, at)] = entry.substr(at + 1);
  }
  // Names are removed before the additions, so a name in both lists ends up set.
  for (const auto& name : options.unsetEnvironment)
    environment.erase(name);
  for (const auto& [name, value] : options.environment)
    environment[name] = value;
  std::vector<std::string> environmentStrings;
  for (const auto& [name, value] : environment)
    environmentStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : environmentStrings)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* directory =
      options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  pid_ = fork();
  if (pid_ == 0) {
    // Parent and child both set the group, since either may run first; a kill of -pid_ then
    // reaches the descendants in that group too.
    setpgid(0, 0);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (directory && chdir(directory) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and the buffered output copied
    // from the parent.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(out[1]);
  close(err[1]);
  if (pid_ < 0) {
    close(out[0]);
    close(err[0]);
    return;
  }
  setpgid(pid_, pid_);
  outFd_ = out[0];
  errFd_ = err[0];
}

DemoProcess::~DemoProcess() {
  if (pid_ > 0 && status_ == -2) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool DemoProcess::pump(double seconds) {
  pollfd fds[2];
  int count = 0;
  if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
  if (count == 0) return false;
  int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(seconds * 1000));
  // A timeout or an interrupted poll is not the end of the output, so the caller may pump again.
  if (ready <= 0) return true;
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    bool isOut = fds[i].fd == outFd_;
    if (n > 0) {
      (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    } else {
      close(fds[i].fd);
      (isOut ? outFd_ : errFd_) = -1;
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool DemoProcess::waitFor(const std::function<bool(const DemoProcess&)>& predicate,
                          double seconds) {
  double deadline = secondsNow() + seconds;
  while (!predicate(*this)) {
    double left = deadline - secondsNow();
    // The last pump may have brought the awaited text just as the pipes closed, so the predicate
    // is asked once more.
    if (left <= 0 || !pump(std::min(left, 0.1))) return predicate(*this);
  }
  return true;
}

int DemoProcess::wait(double seconds) {
  if (pid_ <= 0) return -1;
  double deadline = secondsNow() + seconds;
  while (status_ == -2) {
    double left = deadline - secondsNow();
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A program that exits with 3 gives 3; one ended by a signal gives -1.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    if (left <= 0) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = -1;
      break;
    }
    // With both pipes closed pump returns at once, so the sleep keeps this loop from spinning
    // until the child ends.
    if (!pump(std::min(left, 0.05))) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // What the program wrote just before it ended (its descendants may hold the pipes: a short
  // grace only).
  double drainUntil = secondsNow() + 1;
  while (secondsNow() < drainUntil && pump(0.05)) {
  }
  return status_;
}

int DemoProcess::run(const std::string& program, const Options& options, double seconds,
                     std::string* out, std::string* err) {
  DemoProcess process(program, options);
  int status = process.wait(seconds);
  if (out) *out = process.standardOutput();
  if (err) *err = process.standardError();
  return status;
}
