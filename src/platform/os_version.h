#pragma once

#include <cstdint>
#include <string>

namespace plv {

// The operating system's version record as the classic Windows version query fills it.
struct OsVersionRecord {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platform_id = 0;  // 1: the Windows 95 family, 2: the NT family
  std::string service_pack;       // the service-pack text ("" or " A " and the like)
};

inline constexpr std::uint32_t kPlatformWin32Windows = 1;
inline constexpr std::uint32_t kPlatformWin32Nt = 2;

// The record this system reports. A Linux desktop reports what a current Windows reports to a
// program that declares no supported systems: the NT platform, version 6.2, build 9200. It has
// every feature the program asks the version about (translucent windows, for one).
OsVersionRecord GetOsVersionRecord();

// The operating system's name for the user to read: as the kernel gives it ("Linux"), or "Windows".
std::string PlatformName();

}  // namespace plv
