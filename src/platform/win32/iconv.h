// The part of the POSIX iconv interface the codecs use, for Windows, whose C runtime has none:
// conversion from a Windows code page ("CP1252", "CP932", "MACINTOSH", "JOHAB") to "UTF-32LE"
// through the system's own tables (iconv_win32.cpp). Found before any other iconv.h on Windows.
#pragma once

#include <stddef.h>

typedef void* iconv_t;

iconv_t iconv_open(const char* to_code, const char* from_code);
size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left);
int iconv_close(iconv_t cd);
