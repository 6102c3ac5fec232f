#include "platform/locale_text.h"

#include "platform/utf8.h"

namespace plv {

namespace {

// Appends the upper-case form of the character that starts at text[pos] and returns its length.
std::size_t AppendUpperCaseAt(std::string_view text, std::size_t pos, std::string& out) {
  char32_t code = 0;
  std::size_t length = 0;
  if (DecodeUtf8(text, pos, &code, &length)) {
    AppendUpperCase(code, out);
  } else {
    out += text[pos];
  }
  return length;
}

}  // namespace

std::string UpperCaseCharacter(std::string_view character) {
  std::string out;
  if (character.empty()) return out;
  const std::size_t length = AppendUpperCaseAt(character, 0, out);
  out.append(character.substr(length));
  return out;
}

std::string UpperCaseText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) pos += AppendUpperCaseAt(text, pos, out);
  return out;
}

}  // namespace plv
