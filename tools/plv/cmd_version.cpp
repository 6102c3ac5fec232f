/*
 * Prints the tool's version for the version command and refuses any arguments with a usage error.
 */
#include <cstdio>

#include "commands.h"

namespace plv::tool {

int RunVersion(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError(kCommands[0], "takes no arguments");
  std::printf("plv %s\n", PLV_VERSION);
  return kSuccess;
}

}  // namespace plv::tool
