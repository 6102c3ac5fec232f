#include "platform/locale_text.h"

namespace plv {

std::string UpperCaseCharacter(std::string_view character) {
  std::string out;
  if (character.empty()) return out;
  const std::size_t length = AppendUpperCase(character, 0, out);
  out.append(character.substr(length));
  return out;
}

std::string UpperCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) pos += AppendUpperCase(text, pos, out);
  return out;
}

}  // namespace plv
