/*
 * Maps an OS version record to a small class number by its platform id and its major and minor
 * versions. Combinations not listed give -1, and the form without arguments uses the running
 * system's record.
 */
#include "app/platform_services.h"

namespace plv {

int OsVersionClass(const OsVersionRecord& r) {
  if (r.platform_id == kPlatformWin32Windows) {
    if (r.major == 4 && r.minor == 0) return 0;
    if (r.major == 4 && r.minor == 10) return r.service_pack.size() >= 2 && r.service_pack[1] == 'A' ? 2 : 1;
    if (r.major == 4 && r.minor == 90) return 4;
    return -1;
  }
  if (r.platform_id == kPlatformWin32Nt) {
    if (r.major <= 4) return 3;
    if (r.major == 5 && r.minor == 0) return 5;
    if (r.major == 5 && r.minor == 1) return 6;
    if (r.major == 5 && r.minor == 2) return 7;
    if (r.major == 6) return 8;
    return -1;
  }
  return -1;
}

int OsVersionClass() { return OsVersionClass(GetOsVersionRecord()); }

}  // namespace plv
