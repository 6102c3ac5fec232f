#pragma once

#include <array>

#include "command.h"

namespace plv::tool {

// Each command lives in cmd_NAME.cpp.
int RunVersion(const std::vector<std::string>& args);

inline constexpr std::array kCommands = {
    Command{"version", "", "Prints the version of the tool and of the program it belongs to.", RunVersion},
};

}  // namespace plv::tool
