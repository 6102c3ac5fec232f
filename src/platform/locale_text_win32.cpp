#include "platform/locale_text.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace plv {

namespace {

// Stands for every byte that starts no valid sequence when texts are compared.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(char32_t code, std::wstring& out) {
  if (code < 0x10000) {
    out += static_cast<wchar_t>(code);
  } else {
    out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
}

std::wstring ComparableWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = kReplacement;
    std::size_t length = 0;
    if (!DecodeUtf8(text, pos, &code, &length) || code == 0) code = kReplacement;
    AppendUtf16(code, wide);
    pos += length;
  }
  return wide;
}

}  // namespace

void AppendUpperCase(char32_t code, std::string& out) {
  std::wstring wide;
  AppendUtf16(code, wide);
  wchar_t upper[8] = {};
  const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                              static_cast<int>(wide.size()), upper, 8, nullptr, nullptr, 0);
  // One character always maps to one here: a mapping that would grow (as "ß" to "SS" in some
  // locales) keeps the character.
  if (n <= 0 || static_cast<std::size_t>(n) != wide.size()) {
    AppendUtf8(code, out);
  } else {
    out += Narrow(std::wstring_view(upper, static_cast<std::size_t>(n)));
  }
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const std::wstring wa = ComparableWide(a);
  const std::wstring wb = ComparableWide(b);
  const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wa.data(), static_cast<int>(wa.size()),
                                     wb.data(), static_cast<int>(wb.size()), nullptr, nullptr, 0);
  // CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN are 1, 2, 3; 0 is a failure.
  return result == 0 ? wa.compare(wb) : result - CSTR_EQUAL;
}

}  // namespace plv
