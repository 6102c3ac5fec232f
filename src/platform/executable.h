#pragma once

#include <string>

namespace plv {

// The full path of the running executable (links resolved); empty when the system cannot say.
std::string ExecutablePath();

}  // namespace plv
