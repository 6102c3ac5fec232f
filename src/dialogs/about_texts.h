#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plv {

// The about window's texts, made without a display.

// The digits of value with a separator between each group of three from the right:
// 2097152 and "," give "2,097,152".
std::string GroupThousands(std::uint64_t value, std::string_view separator);

// The memory figure: the total in bytes divided by 1024, rounded to the nearest whole number,
// its thousands grouped, and " KB".
std::string MemoryText(std::uint64_t total_bytes, std::string_view separator);

// The share of memory in use: the number, a space and "%".
std::string MemoryLoadText(std::uint32_t load);

// The version text, three lines joined by "\n": the version for the platform with "®", the rights
// notice ending in the years, and the closing line.
std::string VersionText(std::string_view version, std::string_view platform, std::string_view years);

// The version text of this program on this system: GetAppVersion, PlatformName, YearRange(2006).
std::string AboutVersionText();

// The version text's closing line, 36 characters that the program holds only in scrambled form.
std::string AboutClosingLine();

}  // namespace plv
