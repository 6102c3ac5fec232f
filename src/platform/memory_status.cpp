/*
 * Derives total physical memory and a percent load from the text of /proc/meminfo. Field finds one
 * named line and turns its kB figure into bytes. ParseMemInfo combines those figures, and
 * GlobalMemoryStatus only reads the file and hands its text over.
 */
#include "platform/memory_status.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace plv {

namespace {

// The value of a "Name:   123 kB" line, in bytes.
std::optional<std::uint64_t> Field(std::string_view text, std::string_view name) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // The name must be followed directly by ":", so "MemFree" does not match a "MemFreeX:" line.
    if (!line.starts_with(name) || line.substr(name.size(), 1) != ":") continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::uint64_t kilobytes = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
    // A missing number, or one whose byte count would overflow 64 bits, counts as absent.
    if (error != std::errc() || rest == line.data() || kilobytes > UINT64_MAX / 1024) return std::nullopt;
    return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace

TMemoryStatus ParseMemInfo(std::string_view text) {
  TMemoryStatus status;
  const std::optional<std::uint64_t> total = Field(text, "MemTotal");
  // Without a positive total the result stays all zeros, which also keeps the division below from
  // dividing by zero.
  if (!total || *total == 0) return status;
  status.TotalPhys = *total;
  std::optional<std::uint64_t> available = Field(text, "MemAvailable");
  if (!available) {
    // Missing fields add nothing, so a text with only MemTotal gives a load of 100 percent.
    available = Field(text, "MemFree").value_or(0) + Field(text, "Buffers").value_or(0) + Field(text, "Cached").value_or(0);
  }
  const std::uint64_t used = *available < *total ? *total - *available : 0;
  // 128 bits: used * 100 needs more than 64 for the largest totals.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(used) * 100 + *total / 2;
  status.MemoryLoad = static_cast<std::uint32_t>(scaled / *total);
  return status;
}

TMemoryStatus GlobalMemoryStatus() {
  std::ifstream file("/proc/meminfo");
  // An unreadable file gives an empty text, which ParseMemInfo turns into zeros.
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return ParseMemInfo(text);
}

}  // namespace plv
