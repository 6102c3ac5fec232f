#pragma once

namespace plv {

// Input/output error codes of the classic file runtime, whose texts the user sees.
enum IoErrorCode {
  ioFileNotFound = 2,
  ioInvalidFilename = 3,
  ioTooManyOpenFiles = 4,
  ioAccessDenied = 5,
  ioReadBeyondEnd = 100,
  ioDiskFull = 101,
};

// The code for an errno value: the classic code where one exists, otherwise errno itself.
int IoErrorCodeFromErrno(int error_number);

// The text for a code: "File not found", ..., or "I/O error %d".
const char* IoErrorText(int code);

// Raises plv::Error with the text of the code that errno maps to.
[[noreturn]] void RaiseIoErrorFromErrno(int error_number);
[[noreturn]] void RaiseIoError(int code);

}  // namespace plv
