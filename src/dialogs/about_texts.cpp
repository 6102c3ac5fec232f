/*
 * Builds the about window's texts as plain strings: the memory figures with grouped thousands, and
 * the three-line version text. Its last line is rebuilt from a scrambled byte table each time it
 * is asked for. AboutVersionText feeds the program's version, the platform name and the year range
 * into VersionText, which appends AboutClosingLine.
 */
#include "dialogs/about_texts.h"

#include "app/platform_services.h"
#include "platform/os_version.h"

namespace plv {

namespace {

// The first year of the rights notice.
constexpr int kFirstYear = 2006;

// ScrambleText of the closing line.
constexpr unsigned char kScrambledClosingLine[36] = {
    0xAC, 0xC1, 0xBB, 0xC9, 0xC7, 0x7D, 0xD7, 0xCE, 0xD5, 0x81, 0xC8, 0xD2, 0xD6, 0x85, 0xCC, 0xD9, 0xC9, 0xD6,
    0xD3, 0xD9, 0xD3, 0x8D, 0xE7, 0xDE, 0xE5, 0xE3, 0x92, 0xE0, 0xD9, 0xE2, 0xE5, 0xE9, 0xE1, 0xDE, 0xED, 0x9C,
};

}  // namespace

std::string GroupThousands(std::uint64_t value, std::string_view separator) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before digit i when the count of digits from i to the end is a multiple of
    // three, and never before the first digit; for the seven digits of 2097152 that is i = 1 and i
    // = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string MemoryText(std::uint64_t total_bytes, std::string_view separator) {
  // Halves round up, as they do for the positive figures of the platform's formatting.
  const std::uint64_t kilobytes = total_bytes / 1024 + (total_bytes % 1024 >= 512 ? 1 : 0);
  // For 1536 bytes, 1536 / 1024 = 1 with a remainder of 512, which rounds up to "2 KB"; 1535 bytes
  // give "1 KB".
  return GroupThousands(kilobytes, separator) + " KB";
}

std::string MemoryLoadText(std::uint32_t load) { return std::to_string(load) + " %"; }

std::string VersionText(std::string_view version, std::string_view platform, std::string_view years) {
  std::string text;
  text.append(version).append(" for ").append(platform).append("\u00AE\n");
  text.append("Copyright \u00A9 Corvantix. All rights reserved. ").append(years).append("\n");
  // The closing line gets no newline, so the text ends without one.
  text.append(AboutClosingLine());
  return text;
}

std::string AboutVersionText() { return VersionText(GetAppVersion(), PlatformName(), YearRange(kFirstYear)); }

std::string AboutClosingLine() {
  return UnscrambleText(std::string_view(reinterpret_cast<const char*>(kScrambledClosingLine), sizeof kScrambledClosingLine));
}

}  // namespace plv
