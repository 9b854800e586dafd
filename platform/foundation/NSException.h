#pragma once

#include <exception>
#include <string>

// A programming error on the caller's side (misuse of an interface). Failures that an
// application must handle are NSError values, never exceptions.
class NSException : public std::exception {
 public:
  NSException(std::string name, std::string reason);

  // Throws an NSException with the given name and reason.
  [[noreturn]] static void raise(const std::string& name, const std::string& reason);

  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string name_;
  std::string reason_;
  std::string what_;
};

extern const std::string NSInvalidArgumentException;
extern const std::string NSRangeException;
extern const std::string NSInternalInconsistencyException;
