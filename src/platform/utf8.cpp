/*
 * Decodes UTF-8 strictly, one sequence at a time, and builds validation, character length and
 * display repair on that one decoder. AppendUtf8 encodes in the other direction, and ShowableText
 * uses it for the bytes that fail to decode.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace plv {

bool DecodeUtf8(std::string_view text, std::size_t pos, char32_t* code, std::size_t* length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
  *length = 1;
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    *code = lead;
    return true;
  }
  std::size_t n = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // Lead patterns 110xxxxx, 1110xxxx and 11110xxx give 2, 3 and 4 bytes. A stray continuation byte
  // (0x80 to 0xBF) and 0xF8 or higher fall to the else and fail.
  if ((lead & 0xE0) == 0xC0) {
    n = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (pos + n > text.size()) return false;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return false;
    value = value << 6 | (byte(i) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *code = value;
  *length = n;
  return true;
}

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  char32_t code = 0;
  std::size_t length = 0;
  // The result is ignored because a failed decode still leaves length at 1.
  DecodeUtf8(text, pos, &code, &length);
  return length;
}

// One to four bytes, chosen by range: U+00E9 gives C3 A9.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  char32_t code = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    if (!DecodeUtf8(text, pos, &code, &length)) return false;
  }
  return true;
}

std::string ShowableText(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(text.size());
  char32_t code = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    if (DecodeUtf8(text, pos, &code, &length)) {
      out.append(text.substr(pos, length));
    } else {
      const auto byte = static_cast<std::uint8_t>(text[pos]);
      // A failing byte of 0xA0 or above is encoded as the code point of the same value, so 0xE9
      // becomes C3 A9. 0x80 to 0x9F become U+FFFD.
      AppendUtf8(byte >= 0xA0 ? byte : kReplacement, out);
    }
  }
  return out;
}

}  // namespace plv
