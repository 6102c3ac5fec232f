#pragma once

#include <string_view>

namespace plv {

// The separator of folders in paths the program makes: "\" on Windows, "/" on Linux. Windows
// also reads "/", so a path may hold both there.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
inline constexpr std::string_view kPathDelimiters = "\\/";
#else
inline constexpr char PathDelim = '/';
inline constexpr std::string_view kPathDelimiters = "/";
#endif

}  // namespace plv
