#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plv {

// Decodes 8-bit metafile text in the code page of a font's character set (ANSI_CHARSET is
// Windows-1252, RUSSIAN_CHARSET Windows-1251, SHIFTJIS_CHARSET code page 932, ...). first_byte
// receives, for each character, the index of its first byte, so that per-byte advances can be
// added up per character.
std::u32string DecodeCharSetText(std::span<const std::uint8_t> bytes, std::uint8_t charset,
                                 std::vector<std::size_t>& first_byte);

// Decodes UTF-16LE text; first_unit receives each character's first code unit.
std::u32string DecodeUtf16Text(std::span<const std::uint8_t> bytes, std::vector<std::size_t>& first_unit);

// The advances of the characters whose first code units (bytes or UTF-16 units) first_unit holds,
// given one advance per code unit: each character gets the sum of its units'. Empty when there
// are no unit advances.
std::vector<double> CharacterAdvances(std::span<const double> unit_advances, std::span<const std::size_t> first_unit);

// UTF-8 of the characters up to the first NUL; surrogates and values beyond Unicode become U+FFFD.
std::string ToUtf8(std::u32string_view text);

}  // namespace plv
