#pragma once

#include <string>

namespace plv {

// The decimal separator of the user's regional settings (LC_NUMERIC on Linux, the user's locale
// on Windows); "." when the system names none.
std::string UserDecimalSeparator();

// The thousands separator of the user's regional settings. The C locale groups nothing; a
// figure meant to be read is still grouped, the usual way: "," when the system names none.
std::string UserThousandsSeparator();

// strtod in the C locale's form ("." as the separator) whatever the process's locale, correctly
// rounded; the same results and end pointer as strtod.
double StrToDoubleC(const char* text, char** end);

}  // namespace plv
