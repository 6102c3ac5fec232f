#include "platform/number_locale.h"

#include <windows.h>

#include <stdlib.h>

#include "platform/wide_text.h"

namespace plv {

std::string UserDecimalSeparator() {
  wchar_t separator[8] = {};
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return n > 1 ? Narrow(std::wstring_view(separator, static_cast<std::size_t>(n - 1))) : ".";
}

double StrToDoubleC(const char* text, char** end) {
  // mingw-w64's own strtod (gdtoa) rounds correctly, unlike some system runtimes' strtod. It
  // reads the separator of the C runtime's locale, which stays "C": nothing in the program sets
  // another.
  return __mingw_strtod(text, end);
}

}  // namespace plv
