#pragma once

#include <cstdint>
#include <string_view>

namespace plv {

// The machine's physical memory as the classic Windows memory query reports it.
struct TMemoryStatus {
  std::uint64_t TotalPhys = 0;   // bytes, the whole of it (no 32-bit field caps it)
  std::uint32_t MemoryLoad = 0;  // the share in use, 0 to 100 percent
};

// The memory of this machine, from /proc/meminfo (Windows: GlobalMemoryStatusEx); zeros when the
// system tells nothing.
TMemoryStatus GlobalMemoryStatus();

// The figures in the text of /proc/meminfo: MemTotal, and as free the MemAvailable estimate, or on
// kernels that lack it MemFree + Buffers + Cached. The load is rounded to the nearest percent.
TMemoryStatus ParseMemInfo(std::string_view text);

}  // namespace plv
