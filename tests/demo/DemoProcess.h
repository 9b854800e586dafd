#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Sanitized builds run programs several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kDemoProcessUnderSanitizers = true;
#elif defined(__has_feature)
inline constexpr bool kDemoProcessUnderSanitizers = __has_feature(address_sanitizer);
#else
inline constexpr bool kDemoProcessUnderSanitizers = false;
#endif

// A child program with its standard output and error captured, for the tests that run
// placepicker-demo, the places tools and the X tools. Killed (with its process group) when
// the object goes.
class DemoProcess {
 public:
  // How long a test waits for a child program before giving it up as hung. The tests wait on
  // the work itself (the program's output, its end), so this is no measure of speed: it only
  // ends a program that would never finish, and is far beyond any run on a slow, loaded
  // machine, the more so under the sanitizers.
  static constexpr double kPatienceSeconds = kDemoProcessUnderSanitizers ? 1200 : 300;

  struct Options {
    std::vector<std::string> arguments;              // without the program
    std::map<std::string, std::string> environment;  // added to this process's own
    std::vector<std::string> unsetEnvironment;
    std::string workingDirectory;  // empty: this process's
  };

  DemoProcess(const std::string& program, const Options& options);
  ~DemoProcess();
  DemoProcess(const DemoProcess&) = delete;
  DemoProcess& operator=(const DemoProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads what arrives until the predicate holds (it reads the output gathered so far), both
  // outputs are closed, or the seconds pass. Returns the predicate.
  bool waitFor(const std::function<bool(const DemoProcess&)>& predicate, double seconds);
  // Until the program ends or the seconds pass (then it is killed); the exit status, or -1
  // when it had to be killed or died of a signal.
  int wait(double seconds);

  const std::string& standardOutput() const { return out_; }
  const std::string& standardError() const { return err_; }

  // Runs a program to its end; the exit status (or -1), with the output in `out` and `err`.
  static int run(const std::string& program, const Options& options, double seconds,
                 std::string* out = nullptr, std::string* err = nullptr);

 private:
  // Reads what is there, waiting at most the seconds; false once both pipes are closed.
  bool pump(double seconds);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  int status_ = -2;
  std::string out_;
  std::string err_;
};
