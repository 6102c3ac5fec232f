/*
 * Reads the version from the running executable's own version resource: it gets the module's path,
 * loads the version block, asks for the root fixed file info and joins its four 16-bit parts with
 * dots. Any failing step returns an empty string.
 */
#include <windows.h>

#include <vector>

#include "app/platform_services.h"
#include "platform/wide_text.h"

namespace plv {

std::string GetAppVersion() {
  // The fixed file version of the executable's version resource.
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  // A length equal to the buffer size means the path was cut short, so it is treated as a failure.
  if (length == 0 || length >= MAX_PATH * 4) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT info_size = 0;
  if (!GetFileVersionInfoW(path, 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &info_size) || info == nullptr) {
    return {};
  }
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace plv
