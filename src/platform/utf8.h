#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plv {

// Decodes the character at text[pos] (pos < text.size()). False, with *length 1, for a byte that
// starts no valid sequence: a stray continuation byte, an overlong form, a surrogate, a value
// past U+10FFFF or a sequence cut short.
bool DecodeUtf8(std::string_view text, std::size_t pos, char32_t* code, std::size_t* length);

// The length in bytes of the character that starts at text[pos] (pos < text.size()): 1 for a
// byte that starts no valid sequence, which counts as one character of its own.
std::size_t CharacterLength(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t code, std::string& out);

// Whether every byte of the text belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

// The text as it can best be shown: valid UTF-8 as it is, and each byte that starts no valid
// sequence as the Latin-1 character of its code (the usual encoding of such names on older
// systems), except the codes 0x80 to 0x9F, which are no characters there and show as U+FFFD.
// "Caf\xE9" gives "Café". The result is always valid UTF-8.
std::string ShowableText(std::string_view text);

}  // namespace plv
