/*
 * Fills one placeholder of a message template; the number form first turns the number into decimal
 * text.
 */
#include "platform/error.h"

namespace plv {

std::string FormatMessage(const std::string& pattern, const std::string& argument) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '%' && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      // Only the first placeholder is filled: "%d of %s" with "7" gives "7 of %s".
      return pattern.substr(0, i) + argument + pattern.substr(i + 2);
    }
  }
  return pattern;
}

std::string FormatMessage(const std::string& pattern, long long argument) {
  return FormatMessage(pattern, std::to_string(argument));
}

}  // namespace plv
