#include "iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Windows code page numbers stand in for the descriptors; 0 is none.
UINT CodePageOf(const char* name) {
  if (std::strcmp(name, "MACINTOSH") == 0) return 10000;
  if (std::strcmp(name, "JOHAB") == 0) return 1361;
  if (std::strncmp(name, "CP", 2) != 0) return 0;
  char* end = nullptr;
  const unsigned long number = std::strtoul(name + 2, &end, 10);
  return *end == '\0' && IsValidCodePage(static_cast<UINT>(number)) ? static_cast<UINT>(number) : 0;
}

size_t Fail(int error) {
  errno = error;
  return static_cast<size_t>(-1);
}

}  // namespace

iconv_t iconv_open(const char* to_code, const char* from_code) {
  const UINT code_page = CodePageOf(from_code);
  if (std::strcmp(to_code, "UTF-32LE") != 0 || code_page == 0) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return reinterpret_cast<iconv_t>(static_cast<std::uintptr_t>(code_page));
}

// Converts whole characters, one or two bytes each, and stops at the first that cannot be:
// EINVAL for a lead byte whose second byte is missing, EILSEQ for bytes the code page does not
// map, E2BIG when the output is full. Without input it only resets, as there is no shift state.
size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left) {
  if (in == nullptr || *in == nullptr) return 0;
  const auto code_page = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cd));
  while (*in_left > 0) {
    const auto lead = static_cast<BYTE>(**in);
    const int length = IsDBCSLeadByteEx(code_page, lead) ? 2 : 1;
    if (*in_left < static_cast<size_t>(length)) return Fail(EINVAL);
    wchar_t units[2] = {};
    const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, *in, length, units, 2);
    if (n <= 0) return Fail(EILSEQ);
    char32_t code = units[0];
    if (n == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF) code = 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00);
    if (*out_left < 4) return Fail(E2BIG);
    for (int i = 0; i < 4; ++i) (*out)[i] = static_cast<char>(code >> (8 * i) & 0xFF);
    *in += length;
    *in_left -= static_cast<size_t>(length);
    *out += 4;
    *out_left -= 4;
  }
  return 0;
}

int iconv_close(iconv_t) { return 0; }
