#include "platform/number_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

namespace plv {

namespace {

// A text of the user's numeric locale, or fallback when the locale is unknown or gives none.
std::string ReadNumericText(nl_item item, const char* fallback) {
  const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return fallback;
  std::string text = nl_langinfo_l(item, numeric);
  freelocale(numeric);
  return text.empty() ? fallback : text;
}

}  // namespace

std::string UserDecimalSeparator() { return ReadNumericText(RADIXCHAR, "."); }

std::string UserThousandsSeparator() { return ReadNumericText(THOUSEP, ","); }

double StrToDoubleC(const char* text, char** end) {
  // glibc's strtod rounds correctly; the C locale makes it read "." whatever the process uses.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, c_locale);
}

}  // namespace plv
