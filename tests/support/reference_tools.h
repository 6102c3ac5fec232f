#pragma once

// The reference tools of the tests: ImageMagick, the libjpeg tools, netpbm, zip and 7z. A test
// whose tool is missing is skipped, so that a developer without one still runs the rest. The test
// command (scripts/test.sh) sets PLV_REQUIRE_TOOLS: there a missing tool fails the test as well,
// and no check is skipped unnoticed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace plv::test {

// True when the program is installed: an absolute path, or a name found on PATH. A missing one
// also fails the running test when PLV_REQUIRE_TOOLS is set.
inline bool HaveTool(const std::string& program) {
  const bool found = !program.empty() && program[0] == '/'
                         ? access(program.c_str(), X_OK) == 0
                         : std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
  if (!found && std::getenv("PLV_REQUIRE_TOOLS") != nullptr) {
    ADD_FAILURE() << program << " is missing, and PLV_REQUIRE_TOOLS asks for every reference tool "
                  << "(scripts/deps.sh test installs them)";
  }
  return found;
}

}  // namespace plv::test
