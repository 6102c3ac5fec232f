/*
 * Takes both figures from GlobalMemoryStatusEx; a failed query gives zeros.
 */
#include "platform/memory_status.h"

#include <windows.h>

namespace plv {

TMemoryStatus GlobalMemoryStatus() {
  MEMORYSTATUSEX status{};
  // The call fails unless dwLength is set first.
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return TMemoryStatus{};
  return TMemoryStatus{status.ullTotalPhys, status.dwMemoryLoad};
}

}  // namespace plv
