#include "platform/os_version.h"

namespace plv {

OsVersionRecord GetOsVersionRecord() { return OsVersionRecord{6, 2, 9200, kPlatformWin32Nt, ""}; }

}  // namespace plv
