#include "platform/number_locale.h"

#include <windows.h>

#include <stdlib.h>

#include "platform/wide_text.h"

namespace plv {

namespace {

// A text of the user's regional settings, or fallback when they give none.
std::string ReadLocaleText(LCTYPE item, const char* fallback) {
  wchar_t text[8] = {};
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text, 8);
  return n > 1 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(n - 1))) : fallback;
}

}  // namespace

std::string UserDecimalSeparator() { return ReadLocaleText(LOCALE_SDECIMAL, "."); }

std::string UserThousandsSeparator() { return ReadLocaleText(LOCALE_STHOUSAND, ","); }

double StrToDoubleC(const char* text, char** end) {
  // mingw-w64's own strtod (gdtoa) rounds correctly, unlike some system runtimes' strtod. It
  // reads the separator of the C runtime's locale, which stays "C": nothing in the program sets
  // another.
  return __mingw_strtod(text, end);
}

}  // namespace plv
