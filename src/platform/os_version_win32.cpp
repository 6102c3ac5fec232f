#include "platform/os_version.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace plv {

OsVersionRecord GetOsVersionRecord() {
  // The classic query: a program whose manifest lists no supported systems is told 6.2 by every
  // later Windows, which the version classes count as "Vista and later".
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
  if (!ok) return OsVersionRecord{};
  return OsVersionRecord{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.dwPlatformId,
                         Narrow(info.szCSDVersion)};
}

std::string PlatformName() { return "Windows"; }

}  // namespace plv
