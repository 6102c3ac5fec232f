#pragma once

#include <array>

#include "command.h"

namespace plv::tool {

// Each command lives in cmd_NAME.cpp.
int RunVersion(const std::vector<std::string>& args);
int RunDecode(const std::vector<std::string>& args);

inline constexpr std::array kCommands = {
    Command{"version", "", "Prints the version of the tool and of the program it belongs to.", RunVersion},
    Command{"decode", "IN OUT",
            "Decodes the picture file IN exactly as the program loads a picture (by its extension) and\n"
            "writes the 32-bit result to OUT: as PNG when OUT ends in .png, else as PAM (P7, RGB_ALPHA,\n"
            "MAXVAL 255, rows top to bottom). On failure prints the error's text on stderr; exit 1.",
            RunDecode},
};

}  // namespace plv::tool
