/*
 * Formats a span of years: (2019, 2024) gives "2019-2024" and (2024, 2024) just "2024"; without a
 * second year, the local clock's year is used.
 */
#include <ctime>

#include "app/platform_services.h"

namespace plv {

std::string YearRange(int FirstYear, int CurrentYear) {
  std::string result = std::to_string(FirstYear);
  if (FirstYear < CurrentYear) result += "-" + std::to_string(CurrentYear);
  return result;
}

std::string YearRange(int FirstYear) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return YearRange(FirstYear, local.tm_year + 1900);
}

}  // namespace plv
