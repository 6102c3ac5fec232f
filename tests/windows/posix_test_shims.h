// The POSIX calls of the shared test helpers that the mingw-w64 runtime lacks, for the Windows
// test programs (included before every source).
#pragma once

#ifdef __cplusplus
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cstring>

// A fresh folder named after the template, its trailing "XXXXXX" replaced.
inline char* mkdtemp(char* name) {
  const std::size_t length = std::strlen(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::memcpy(name + length - 6, "XXXXXX", 6);
    if (_mktemp_s(name, length + 1) != 0) return nullptr;
    if (_mkdir(name) == 0) return name;
  }
  return nullptr;
}
#endif
