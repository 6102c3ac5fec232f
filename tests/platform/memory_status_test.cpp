/*
 * Checks ParseMemInfo, which turns text in the kernel's meminfo format into a TMemoryStatus, and
 * GlobalMemoryStatus on the running machine. TotalPhys is MemTotal's kB figure times 1024.
 * MemoryLoad is the used share as a rounded percentage, with the unused part taken from
 * MemAvailable or else from MemFree plus Buffers plus Cached, and the result kept within 0..100. A
 * missing or unreadable MemTotal gives zero for both figures.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/memory_status.h"

namespace plv {
namespace {

// In meminfo text, "kB" means 1024 bytes, so the expected totals are multiples of KiB.
constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t GiB = KiB * KiB * KiB;

TEST(MemoryStatus, FiguresFromTheKernelsText) {
  const struct {
    const char* name;
    const char* text;
    std::uint64_t total;
    std::uint32_t load;
  } rows[] = {
      {"2 GiB, a quarter in use", "MemTotal:        2097152 kB\nMemFree:          100000 kB\nMemAvailable:    1572864 kB\n",
       2 * GiB, 25},
      {"beyond 4 GiB: 16 GiB, 5 % in use (4.99 rounds to 5)",
       "MemTotal:       16777216 kB\nMemFree:        1000 kB\nMemAvailable:   15940013 kB\nBuffers: 5 kB\n", 16 * GiB, 5},
      {"a kernel without MemAvailable: free + buffers + cached",
       "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 100 kB\nSwapCached: 999 kB\n", 1000 * KiB, 75},
      {"all of it in use", "MemTotal: 4096 kB\nMemAvailable: 0 kB\n", 4096 * KiB, 100},
      {"more available than there is", "MemTotal: 4096 kB\nMemAvailable: 8192 kB\n", 4096 * KiB, 0},
      {"no total: nothing known", "MemFree: 100 kB\nMemAvailable: 100 kB\n", 0, 0},
      {"a total that is no number", "MemTotal: lots kB\n", 0, 0},
      {"a similar name is not the total", "MemTotalX: 5 kB\nMemTotal: 8 kB\nMemAvailable: 2 kB\n", 8 * KiB, 75},
      {"empty", "", 0, 0},
  };
  // For the second row, used is 16777216 - 15940013 = 837203 kB, which is 4.99 % of the total; the
  // parser must round this to 5, not cut it to 4. For the third row, 100 + 50 + 100 = 250 of 1000
  // kB is unused, so the load is 75, and SwapCached does not count.
  for (const auto& r : rows) {
    const TMemoryStatus status = ParseMemInfo(r.text);
    EXPECT_EQ(status.TotalPhys, r.total) << r.name;
    EXPECT_EQ(status.MemoryLoad, r.load) << r.name;
  }
}

TEST(MemoryStatus, ThisMachinesTotalIsAllOfItsMemory) {
  const TMemoryStatus status = GlobalMemoryStatus();
  // The kernel's page count, asked another way.
  const std::uint64_t pages = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES));
  const std::uint64_t page_size = static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
  // The total must equal pages times page size exactly, so GlobalMemoryStatus may not round the
  // figure or convert it through other units.
  EXPECT_EQ(status.TotalPhys, pages * page_size);
  EXPECT_GT(status.MemoryLoad, 0u);
  EXPECT_LE(status.MemoryLoad, 100u);
}

}  // namespace
}  // namespace plv
