#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plv {

// Letter case and order of texts by the user's locale (LC_ALL, LC_CTYPE, LC_COLLATE, LANG).
// Texts are UTF-8; a locale whose character set is not UTF-8 is replaced by C.UTF-8, since file
// names on this system are UTF-8 whatever the locale says. A byte that starts no valid UTF-8
// sequence counts as one character of its own, which no case conversion changes.

// The length in bytes of the character that starts at text[pos] (pos < text.size()).
std::size_t CharacterLength(std::string_view text, std::size_t pos);

// Whether every byte of the text belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

// The text as it can best be shown: valid UTF-8 as it is, and each byte that starts no valid
// sequence as the Latin-1 character of its code (the usual encoding of such names on older
// systems), except the codes 0x80 to 0x9F, which are no characters there and show as U+FFFD.
// "Caf\xE9" gives "Café". The result is always valid UTF-8.
std::string ShowableText(std::string_view text);

// One character, as CharacterLength cuts it, in its upper-case form; a character without one
// comes back unchanged. Nothing is ever lower-cased.
std::string UpperCaseCharacter(std::string_view character);

// Every character of the text in its upper-case form.
std::string UpperCaseText(std::string_view text);

// Compares two texts by the user's collation, ignoring letter case: negative when a sorts before
// b, 0 when they count as equal, positive otherwise.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace plv
