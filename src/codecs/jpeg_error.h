#pragma once

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <string>

namespace plv {

// libjpeg's error manager with a way back: a fatal error stores the library's message number and
// jumps to the setjmp of the running phase; warnings and trace messages are dropped (no console
// output). Functions that call libjpeg between setjmp and the jump keep no objects with
// destructors.
struct TJpegErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  int code = 0;
};

// Installs the manager on a libjpeg object's error field.
jpeg_error_mgr* InstallJpegErrorManager(TJpegErrorManager& errors);

// "JPEG error #%d" for a message number.
std::string JpegErrorText(int code);

}  // namespace plv
