#include "platform/locale_text.h"

#include <langinfo.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstring>

#include "platform/utf8.h"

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

// The text as wide characters in lower case, for a comparison that ignores case.
std::wstring FoldedWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = kReplacement;
    std::size_t length = 0;
    if (!DecodeUtf8(text, pos, &code, &length)) code = kReplacement;
    // A zero character would end the text for the collation.
    if (code == 0) code = kReplacement;
    wide += static_cast<wchar_t>(towlower_l(static_cast<wint_t>(code), UserLocale()));
    pos += length;
  }
  return wide;
}

}  // namespace

void AppendUpperCase(char32_t code, std::string& out) {
  AppendUtf8(static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), UserLocale())), out);
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b) {
  const std::wstring wa = FoldedWide(a);
  const std::wstring wb = FoldedWide(b);
  return wcscoll_l(wa.c_str(), wb.c_str(), UserLocale());
}

}  // namespace plv
