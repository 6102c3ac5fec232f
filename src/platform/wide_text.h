#pragma once

#include <string>
#include <string_view>

namespace plv {

// Texts cross every Win32 call as UTF-16; inside the program they are UTF-8 (Windows only).
// A byte sequence that is not UTF-8 becomes U+FFFD; so does a lone surrogate on the way back.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace plv
