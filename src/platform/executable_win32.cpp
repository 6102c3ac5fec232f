/*
 * Returns the running executable's path as UTF-8, or empty when the system query fails.
 */
#include "platform/executable.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace plv {

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut, so the buffer doubles and the
    // query repeats.
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace plv
