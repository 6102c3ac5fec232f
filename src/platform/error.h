#pragma once

#include <stdexcept>
#include <string>

namespace plv {

// The one error type of the program. Its text is exactly what the user is shown by the central
// error handler; operations that fail in an ordinary way return a value instead of raising.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Ends an operation quietly: the central error handler does not show it.
class SilentAbort : public Error {
 public:
  SilentAbort() : Error("Operation aborted") {}
};

// Fills the first "%s" or "%d" of a message template. Every message with one placeholder goes
// through here, so that its text is made in one place.
std::string FormatMessage(const std::string& pattern, const std::string& argument);
std::string FormatMessage(const std::string& pattern, long long argument);

}  // namespace plv
