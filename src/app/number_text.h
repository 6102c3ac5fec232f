#pragma once

#include <string>
#include <string_view>

namespace plv {

// The text forms of numbers in the settings.

// Decimal digits with a leading "-" for negatives.
std::string IntToStr(long long value);
// A strict parse of an optional sign and decimal digits that fit in 32 bits; anything else
// raises plv::Error "'TEXT' is not a valid integer value".
int StrToInt(std::string_view text);

// The general float form: the correctly rounded 15 significant decimal digits of the exact binary
// value (an exact tie rounds to even), trailing zeros and a bare decimal separator dropped, a "-"
// when negative, no thousands separator. Fixed notation for magnitudes from 0.0001 up to 15
// integer digits, otherwise scientific with an unsigned positive exponent: 1.5E-5, 1E15.
// Infinities and NaN give "INF", "-INF" and "NAN", which StrToFloat refuses.
std::string FloatToStr(double value, std::string_view decimal_separator);
std::string FloatToStr(double value);  // with the user's decimal separator

// Parses an optional sign, digits with at most one decimal separator, and an optional exponent
// ("E" or "e", optional sign, digits), correctly rounded. Anything else, and any text whose value
// is not finite, raises plv::Error "'TEXT' is not a valid floating point value".
double StrToFloat(std::string_view text, std::string_view decimal_separator);
double StrToFloat(std::string_view text);  // with the user's decimal separator

// The decimal separator of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG), read once;
// "." when the locale is unknown or not installed.
const std::string& DecimalSeparator();

// The thousands separator of the user's numeric locale, read once; "," when the locale is unknown
// or names none (the C locale).
const std::string& ThousandsSeparator();

}  // namespace plv
