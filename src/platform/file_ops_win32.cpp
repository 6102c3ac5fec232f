/*
 * Windows forms of the same errno-returning helpers, built on the C runtime's wide-path descriptor
 * calls and on Win32 file functions. Paths arrive as UTF-8 and are widened at each call. Win32
 * failures become errno values through ErrnoOfLastError, so callers see one error scheme on both
 * systems. Writes go through WriteFileBytes in binary mode, so no newline translation takes place,
 * and a replacement moves a temporary file over the target.
 */
#include "platform/file_ops.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/path_delim.h"
#include "platform/wide_text.h"

// The system's header names its ReplaceFileW with this: ours is meant.
#undef ReplaceFile

namespace plv {

namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // _write takes an unsigned count, so the bytes go in pieces of at most 1 GiB; 3 GiB is written
    // as three pieces.
    const unsigned chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes.size());
    const int n = _write(fd, bytes.data(), chunk);
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Maps the thread's last Win32 error to the nearest errno, and anything unlisted to EIO. It must
// run right after the failing call, before another call can change the last error.
int ErrnoOfLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

int WriteFileBytes(const std::string& path, std::string_view bytes, int flags) {
  // _O_NOINHERIT keeps the descriptor out of child processes; the read-write rights apply only
  // when the file is created.
  const int fd = _wopen(Widen(path).c_str(), flags | _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (_close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string* out, mode_t* mode) {
  out->clear();
  const int fd = _wopen(Widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return errno;
  struct _stat64 st{};
  if (_fstat64(fd, &st) != 0) {
    const int error = errno;
    _close(fd);
    return error;
  }
  // Only the nine read, write and execute bits are kept.
  if (mode != nullptr) *mode = static_cast<mode_t>(st.st_mode & 0777);
  int error = 0;
  // Unlike the POSIX form, no size is taken from the file: it is read in 64 KiB blocks until a
  // read returns 0.
  char buffer[65536];
  while (true) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  _close(fd);
  return error;
}

// The rights argument is unused here, and folders are created with the system's default security.
int MakeFolders(const std::string& path, mode_t) {
  if (path.empty()) return ENOENT;
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // An existing path decides at once: a folder is success, anything else ENOTDIR.
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
  const std::string parent = FolderOf(path);
  // The recursion stops at a bare name's "." and at a root, which FolderOf returns unchanged;
  // "C:\a" gives "C:\", whose own folder is "C:\" again.
  if (parent != path && parent != ".") {
    if (const int error = MakeFolders(parent)) return error;
  }
  // A folder made by someone else meanwhile counts as success.
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return ErrnoOfLastError();
  return 0;
}

int ReplaceFile(const std::string& path, const std::string& temp_path, std::string_view bytes, mode_t, bool sync) {
  // There is no device or pipe case here: the bytes always go to temp_path, truncating any
  // leftover file there.
  int error = WriteFileBytes(temp_path, bytes, _O_TRUNC);
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite path; with sync, MOVEFILE_WRITE_THROUGH
  // makes the call return only after the move has been flushed to disk.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
  if (error == 0 && !MoveFileExW(Widen(temp_path).c_str(), Widen(path).c_str(), flags)) error = ErrnoOfLastError();
  // A failed write or move removes the temporary file, and path keeps its old content.
  if (error != 0) DeleteFileW(Widen(temp_path).c_str());
  return error;
}

int WriteNewFile(const std::string& path, std::string_view bytes, mode_t) {
  const int error = WriteFileBytes(path, bytes, _O_EXCL);
  // EEXIST means the file at path belongs to someone else, so it is left alone; any other failure
  // deletes what this call may have created.
  if (error != 0 && error != EEXIST) DeleteFileW(Widen(path).c_str());
  return error;
}

int RenameFile(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING gives the POSIX rename behaviour of overwriting an existing file at
  // to.
  return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : ErrnoOfLastError();
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  // Anything that exists and is not a folder counts as a regular file here.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FolderOf(const std::string& path) {
  // The last of any separator in kPathDelimiters cuts the path.
  const std::size_t cut = path.find_last_of(kPathDelimiters);
  if (cut == std::string::npos) return ".";
  // The root of a drive ("C:\") or of the current drive ("\") keeps its separator.
  if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

}  // namespace plv
