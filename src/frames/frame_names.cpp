#include "frames/frame_names.h"

#include <string_view>

#include "platform/locale_text.h"

namespace plv {

namespace {

// The text without its extension: cut from the last "." when no path delimiter follows it.
std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  const std::size_t delimiter = name.find_last_of("/\\:");
  if (delimiter != std::string::npos && delimiter > dot) return name;
  return name.substr(0, dot);
}

std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

}  // namespace

std::string FrameFileToDisplayName(const std::string& FileName) {
  return CapitalizeWords(Replaced(WithoutExtension(FileName), '-', ' '));
}

std::string DisplayNameToFrameFile(const std::string& DisplayName) {
  return Replaced(WithoutExtension(DisplayName) + ".plv", ' ', '-');
}

std::string CapitalizeWords(const std::string& Text) {
  std::string result;
  result.reserve(Text.size());
  bool upper_next = true;  // the first character, and each one after a space
  for (std::size_t pos = 0; pos < Text.size();) {
    const std::size_t length = CharacterLength(Text, pos);
    const std::string_view character(Text.data() + pos, length);
    result += upper_next ? UpperCaseCharacter(character) : std::string(character);
    upper_next = character == " ";
    pos += length;
  }
  return result;
}

}  // namespace plv
