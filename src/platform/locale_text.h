#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace plv {

// Letter case and order of texts by the user's locale: on Linux LC_ALL, LC_CTYPE, LC_COLLATE or
// LANG (a locale whose character set is not UTF-8 is replaced by C.UTF-8, since file names are
// UTF-8 whatever the locale says); on Windows the user's regional settings. Texts are UTF-8. A
// byte that starts no valid UTF-8 sequence counts as one character of its own, which no case
// conversion changes.

// Appends the upper-case form of one character in UTF-8, or the character itself when it has
// none: the system's part of the two below (locale_text.cpp, locale_text_win32.cpp). They decode
// the text and copy each byte that starts no valid sequence as it is (upper_case_text.cpp).
void AppendUpperCase(char32_t code, std::string& out);

// One character, as CharacterLength cuts it, in its upper-case form; a character without one
// comes back unchanged. Nothing is ever lower-cased.
std::string UpperCaseCharacter(std::string_view character);

// Every character of the text in its upper-case form.
std::string UpperCaseText(std::string_view text);

// Compares two texts by the user's collation, ignoring letter case: negative when a sorts before
// b, 0 when they count as equal, positive otherwise.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace plv
