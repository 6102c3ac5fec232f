#pragma once

#include <string>

namespace plv {

// A folder the Windows shell names by its CSIDL number (CSIDL_APPDATA, CSIDL_MYPICTURES, ...),
// without a trailing "\"; empty when the shell names none. The folder is never created here.
std::string SpecialFolderPath(int csidl);

}  // namespace plv
