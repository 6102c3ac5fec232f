#pragma once

#include <string>
#include <vector>

namespace plv::tool {

// Exit statuses of every command.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// A sub-command of the plv tool: plv NAME ARGS...
struct Command {
  const char* name;
  const char* synopsis;  // one line for the usage text, after "plv NAME "
  const char* help;      // the detailed text of "plv help NAME"
  int (*run)(const std::vector<std::string>& args);
};

// Prints "plv: MESSAGE" on stderr and returns kFailure.
int Fail(const std::string& message);
// Prints the command's usage on stderr and returns kUsageError.
int UsageError(const Command& command, const std::string& message);

}  // namespace plv::tool
