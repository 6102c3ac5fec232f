/*
 * Converts integers and doubles to and from the settings' text forms. The parsers check the shape
 * of the text character by character and throw plv::Error on anything else. StrToFloat then
 * rebuilds the text with "." so that a C-locale conversion does the rounding. The float printer
 * takes the digits from std::to_chars and puts in the given separator and a shortened exponent.
 * The one-argument overloads use the user's separators, which are read on first use and kept for
 * the life of the process.
 */
#include "app/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/error.h"
#include "platform/number_locale.h"

namespace plv {

namespace {

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw Error(FormatMessage("'%s' is not a valid integer value", std::string(text)));
}

[[noreturn]] void NotAFloat(std::string_view text) {
  throw Error(FormatMessage("'%s' is not a valid floating point value", std::string(text)));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string IntToStr(long long value) { return std::to_string(value); }

int StrToInt(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  if (i == text.size()) NotAnInteger(text);
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) NotAnInteger(text);
    value = value * 10 + (text[i] - '0');
    // The cap is one past the largest int so that "-2147483648" still fits. A positive text is
    // only refused once the sign has been applied: "2147483648" gives 2147483648, which is above
    // 2147483647 and so raises the error.
    if (value > 2147483648LL) NotAnInteger(text);
  }
  if (negative) value = -value;
  if (value > 2147483647LL) NotAnInteger(text);
  return static_cast<int>(value);
}

std::string FloatToStr(double value, std::string_view decimal_separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // also for -0

  // std::to_chars gives the correctly rounded digits whatever the process's locale; "general"
  // with 15 digits is printf's %.15G: scientific below 1E-4 and from 1E15, zeros trimmed.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));

  std::string out;
  // With no 'e' in the digits, find gives npos and substr takes the whole text as the mantissa.
  const std::size_t e = digits.find('e');
  const std::string_view mantissa = digits.substr(0, e);
  for (char c : mantissa) {
    if (c == '.') {
      out += decimal_separator;
    } else {
      out += c;
    }
  }
  if (e != std::string_view::npos) {
    // "e-05" becomes "E-5", "e+15" becomes "E15".
    std::string_view exponent = digits.substr(e + 1);
    out += 'E';
    if (exponent.front() == '-') out += '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out += exponent;
  }
  return out;
}

std::string FloatToStr(double value) { return FloatToStr(value, DecimalSeparator()); }

double StrToFloat(std::string_view text, std::string_view decimal_separator) {
  // Check the form and build the same number with "." for the conversion.
  std::string plain;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool any_digit = false;
  bool separator_seen = false;
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      plain += text[i++];
      any_digit = true;
    } else if (!separator_seen && !decimal_separator.empty() && text.substr(i, decimal_separator.size()) == decimal_separator) {
      plain += '.';
      i += decimal_separator.size();
      separator_seen = true;
    } else {
      break;
    }
  }
  // A lone sign or a lone separator, such as "-" or ",", has no digit and is refused here.
  if (!any_digit) NotAFloat(text);
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    if (i == text.size() || !IsDigit(text[i])) NotAFloat(text);
    while (i < text.size() && IsDigit(text[i])) plain += text[i++];
  }
  if (i != text.size()) NotAFloat(text);

  char* end = nullptr;
  const double value = StrToDoubleC(plain.c_str(), &end);
  // Beyond the largest double is refused; a value too small for a double becomes 0 or a denormal.
  if (end != plain.c_str() + plain.size() || !std::isfinite(value)) NotAFloat(text);
  return value;
}

double StrToFloat(std::string_view text) { return StrToFloat(text, DecimalSeparator()); }

const std::string& DecimalSeparator() {
  // A function-local static: it is read on the first call and not read again when the locale
  // changes later.
  static const std::string separator = UserDecimalSeparator();
  return separator;
}

const std::string& ThousandsSeparator() {
  static const std::string separator = UserThousandsSeparator();
  return separator;
}

}  // namespace plv
