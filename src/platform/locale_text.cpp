#include "platform/locale_text.h"

#include <langinfo.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdint>
#include <cstring>

namespace plv {

namespace {

// Stands for every byte that starts no valid sequence when texts are compared.
constexpr char32_t kReplacement = 0xFFFD;

locale_t UserLocale() {
  static const locale_t locale = [] {
    constexpr int kMask = LC_CTYPE_MASK | LC_COLLATE_MASK;
    locale_t user = newlocale(kMask, "", nullptr);
    if (user != nullptr && std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0) return user;
    if (user != nullptr) freelocale(user);
    locale_t utf8 = newlocale(kMask, "C.UTF-8", nullptr);
    return utf8 != nullptr ? utf8 : newlocale(kMask, "C", nullptr);
  }();
  return locale;
}

// Decodes the character at text[pos]; false (and *length 1) for a byte that starts no valid
// sequence: a stray continuation byte, an overlong form, a surrogate or a value past U+10FFFF.
bool Decode(std::string_view text, std::size_t pos, char32_t* code, std::size_t* length) {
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
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *code = value;
  *length = n;
  return true;
}

void Encode(char32_t code, std::string& out) {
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

// Appends the upper-case form of the character at text[pos] and returns its length.
std::size_t AppendUpper(std::string_view text, std::size_t pos, std::string& out) {
  char32_t code = 0;
  std::size_t length = 0;
  if (!Decode(text, pos, &code, &length)) {
    out += text[pos];
    return 1;
  }
  Encode(static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), UserLocale())), out);
  return length;
}

// The text as wide characters in lower case, for a comparison that ignores case.
std::wstring FoldedWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = kReplacement;
    std::size_t length = 0;
    if (!Decode(text, pos, &code, &length)) code = kReplacement;
    // A zero character would end the text for the collation.
    if (code == 0) code = kReplacement;
    wide += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(code), UserLocale()));
    pos += length;
  }
  return wide;
}

}  // namespace

std::size_t CharacterLength(std::string_view text, std::size_t pos) {
  char32_t code = 0;
  std::size_t length = 0;
  Decode(text, pos, &code, &length);
  return length;
}

bool IsValidUtf8(std::string_view text) {
  char32_t code = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    if (!Decode(text, pos, &code, &length)) return false;
  }
  return true;
}

std::string ShowableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t code = 0;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    if (Decode(text, pos, &code, &length)) {
      out.append(text.substr(pos, length));
    } else {
      const auto byte = static_cast<std::uint8_t>(text[pos]);
      Encode(byte >= 0xA0 ? byte : kReplacement, out);
    }
  }
  return out;
}

std::string UpperCaseCharacter(std::string_view character) {
  std::string out;
  if (character.empty()) return out;
  const std::size_t length = AppendUpper(character, 0, out);
  out.append(character.substr(length));
  return out;
}

std::string UpperCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) pos += AppendUpper(text, pos, out);
  return out;
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const std::wstring wa = FoldedWide(a);
  const std::wstring wb = FoldedWide(b);
  return wcscoll_l(wa.c_str(), wb.c_str(), UserLocale());
}

}  // namespace plv
