/*
 * Turns the text bytes of metafile records into UTF-32. 8-bit text goes through iconv with the
 * code page the font's character set selects, and UTF-16LE text is decoded by pairing surrogates.
 * Both decoders also record where each character starts in the input, which CharacterAdvances uses
 * to sum per-unit advances into per-character ones.
 */
#include "codecs/metafile/metafile_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace plv {
namespace {

// Character sets not listed fall back to CP1252. SYMBOL_CHARSET yields nullptr, and the caller
// then keeps each byte's value unchanged.
const char* CodePageOf(std::uint8_t charset) {
  switch (charset) {
    case 77: return "MACINTOSH";
    case 128: return "CP932";
    case 129: return "CP949";
    case 130: return "JOHAB";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    case 255: return "CP437";
    case 2: return nullptr;  // SYMBOL_CHARSET: the codes are the symbol font's own
    default: return "CP1252";
  }
}

// Converts one character of at most two bytes; returns the bytes used (0: not decodable).
std::size_t ConvertOne(iconv_t cd, const std::uint8_t* in, std::size_t available, char32_t& out) {
  // Tries one byte, then two, resetting the converter before each try so no partial character
  // carries over. EINVAL after one byte marks an incomplete lead byte, so the loop retries with
  // the second byte.
  for (std::size_t n = 1; n <= 2 && n <= available; ++n) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[8];
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
    char* dst = buffer;
    std::size_t src_left = n, dst_left = sizeof buffer;
    const std::size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Success needs all input consumed and at least four output bytes, which form one UTF-32LE
    // code point read back little-endian.
    if (result != static_cast<std::size_t>(-1) && src_left == 0 && dst_left <= sizeof buffer - 4) {
      out = static_cast<char32_t>(static_cast<std::uint8_t>(buffer[0]) | (static_cast<std::uint8_t>(buffer[1]) << 8) |
                                  (static_cast<std::uint8_t>(buffer[2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(buffer[3])) << 24));
      return n;
    }
    if (result == static_cast<std::size_t>(-1) && errno != EINVAL) return 0;  // not a lead byte
  }
  return 0;
}

}  // namespace

std::u32string DecodeCharSetText(std::span<const std::uint8_t> bytes, std::uint8_t charset,
                                 std::vector<std::size_t>& first_byte) {
  std::u32string text;
  first_byte.clear();
  const char* code_page = CodePageOf(charset);
  // When the code page is unknown or iconv cannot open it, cd holds the error value and each byte
  // becomes the code point of the same value.
  iconv_t cd = code_page ? iconv_open("UTF-32LE", code_page) : reinterpret_cast<iconv_t>(-1);
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = bytes[i];  // Latin-1 when the code page is unknown
    std::size_t used = 1;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      used = ConvertOne(cd, bytes.data() + i, bytes.size() - i, c);
      // An undecodable byte becomes U+FFFD and is consumed alone, so decoding resumes at the next
      // byte.
      if (used == 0) {
        c = 0xFFFD;
        used = 1;
      }
    }
    text.push_back(c);
    first_byte.push_back(i);
    i += used;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return text;
}

std::u32string DecodeUtf16Text(std::span<const std::uint8_t> bytes, std::vector<std::size_t>& first_unit) {
  std::u32string text;
  first_unit.clear();
  // An odd final byte is ignored.
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < units;) {
    char32_t c = unit(i);
    std::size_t used = 1;
    // A high surrogate followed by a low one joins into one code point. For example, D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      used = 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    text.push_back(c);
    first_unit.push_back(i);
    i += used;
  }
  return text;
}

std::vector<double> CharacterAdvances(std::span<const double> unit_advances, std::span<const std::size_t> first_unit) {
  std::vector<double> advances;
  if (unit_advances.empty()) return advances;
  advances.reserve(first_unit.size());
  for (std::size_t i = 0; i < first_unit.size(); ++i) {
    // A character's advance sums the units from its first unit up to the next character's first
    // unit, capped at the advance count. Advances {5, 3, 7} with first units {0, 2} give {8, 7}.
    const std::size_t end = std::min(i + 1 < first_unit.size() ? first_unit[i + 1] : unit_advances.size(),
                                     unit_advances.size());
    double sum = 0;
    for (std::size_t u = first_unit[i]; u < end; ++u) sum += unit_advances[u];
    advances.push_back(sum);
  }
  return advances;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // A NUL ends the output, so any text after it is dropped.
    if (c == 0) break;
    // Surrogates and values past U+10FFFF cannot be encoded in UTF-8, so they become U+FFFD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace plv
