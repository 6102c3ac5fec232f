/*
 * Shifts each byte by its position plus 88, modulo 256. ScrambleText adds and UnscrambleText
 * subtracts, so each undoes the other, and the length never changes.
 */
#include "app/platform_services.h"

namespace plv {

std::string UnscrambleText(std::string_view Stored) {
  std::string result(Stored);
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<char>((static_cast<unsigned char>(result[i]) - (i + 88)) & 0xFF);
  }
  return result;
}

std::string ScrambleText(std::string_view Plain) {
  std::string result(Plain);
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<char>((static_cast<unsigned char>(result[i]) + (i + 88)) & 0xFF);
  }
  return result;
}

}  // namespace plv
