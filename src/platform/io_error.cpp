#include "platform/io_error.h"

#include <cerrno>
#include <string>

#include "platform/error.h"

namespace plv {

int IoErrorCodeFromErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP:
      return ioInvalidFilename;
    case EMFILE:
    case ENFILE:
      return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ioAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not on Windows
    case EDQUOT:
#endif
    case EFBIG:
      return ioDiskFull;
    default:
      // Any other errno passes through as its number, except where that number is one of the
      // classic codes above; those (EIO among them) become the device error 1117.
      return IoErrorText(error_number) == nullptr ? error_number : 1117;
  }
}

const char* IoErrorText(int code) {
  switch (code) {
    case ioFileNotFound:
      return "File not found";
    case ioInvalidFilename:
      return "Invalid filename";
    case ioTooManyOpenFiles:
      return "Too many open files";
    case ioAccessDenied:
      return "File access denied";
    case ioReadBeyondEnd:
      return "Read beyond end of file";
    case ioDiskFull:
      return "Disk full";
    default:
      return nullptr;
  }
}

void RaiseIoError(int code) {
  if (const char* text = IoErrorText(code)) throw Error(text);
  throw Error(FormatMessage("I/O error %d", code));
}

void RaiseIoErrorFromErrno(int error_number) { RaiseIoError(IoErrorCodeFromErrno(error_number)); }

}  // namespace plv
