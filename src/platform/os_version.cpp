/*
 * Reports a fixed NT 6.2 build 9200 version record, and the kernel's name, else "Linux".
 */
#include "platform/os_version.h"

#include <sys/utsname.h>

namespace plv {

OsVersionRecord GetOsVersionRecord() { return OsVersionRecord{6, 2, 9200, kPlatformWin32Nt, ""}; }

std::string PlatformName() {
  utsname name{};
  if (uname(&name) != 0 || name.sysname[0] == '\0') return "Linux";
  return name.sysname;
}

}  // namespace plv
