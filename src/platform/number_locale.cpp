#include "platform/number_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

namespace plv {

std::string UserDecimalSeparator() {
  const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, numeric);
  freelocale(numeric);
  return separator.empty() ? "." : separator;
}

double StrToDoubleC(const char* text, char** end) {
  // glibc's strtod rounds correctly; the C locale makes it read "." whatever the process uses.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, c_locale);
}

}  // namespace plv
