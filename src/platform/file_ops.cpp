/*
 * POSIX forms of the errno-returning file helpers: whole-file reads sized from fstat, folder
 * creation from the top down, and writes that either go through a temporary file renamed over the
 * target or go straight into a device or pipe. WriteAll is shared by every writer and keeps
 * writing until all bytes are taken. Each function closes the descriptor it opened before
 * returning 0 or an errno.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plv {

namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the rest goes out in the next round, and an
    // interrupted call is simply repeated.
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A device or a pipe takes the bytes as they come; renaming over it would replace the device node
// itself (as root, /dev/null with a plain file).
int WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // A close failure is reported only when the writes succeeded, so the earlier error wins.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string* out, mode_t* mode) {
  out->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  // Only the rights bits, setuid, setgid and sticky included, are kept, not the file-type bits.
  if (mode != nullptr) *mode = st.st_mode & 07777;
  // One byte more than the size, so that a single short read of a regular file means its end.
  std::size_t capacity = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 1;
  std::size_t length = 0;
  int error = 0;
  while (true) {
    out->resize(capacity);
    const ssize_t n = read(fd, out->data() + length, capacity - length);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    length += static_cast<std::size_t>(n);
    // A pipe or device reports size 0, so it starts at capacity 1 and ends only on a zero read; 5
    // bytes from a pipe take capacities 1, 2, 4, 8, then a read of 0 ends at length 5. A 10-byte
    // regular file gets capacity 11 and ends after one read of 10.
    if (n == 0 || (S_ISREG(st.st_mode) && length < capacity)) break;
    if (length == capacity) capacity *= 2;
  }
  out->resize(length);
  close(fd);
  return error;
}

int MakeFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return ENOENT;
  struct stat st{};
  // An existing path ends the recursion: a folder is success, anything else ENOTDIR.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string parent = FolderOf(path);
  // FolderOf gives "/" for "/" and "." for a bare name, so the recursion stops at the root or at
  // the current folder.
  if (parent != path) {
    if (const int error = MakeFolders(parent, mode)) return error;
  }
  // EEXIST covers a folder made by another process meanwhile; the stat below checks that the path
  // really is a folder.
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int ReplaceFile(const std::string& path, const std::string& temp_path, std::string_view bytes, mode_t mode, bool sync) {
  struct stat st{};
  // Only an existing path that is neither a regular file nor a folder, such as a device, pipe or
  // socket, is written in place; a missing path or a regular file takes the temporary-file route.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    return WriteInPlace(path, bytes);
  }
  // O_NOFOLLOW refuses a link at temp_path, and O_TRUNC drops a leftover file's old bytes.
  const int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // The temporary file may be left over from an earlier crash with other rights.
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && sync && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // The rename runs only after the write, rights change, optional fsync and close all succeeded,
  // so path never holds partial bytes.
  if (error == 0 && rename(temp_path.c_str(), path.c_str()) != 0) error = errno;
  // On any failure the temporary file is removed and path keeps its old content.
  if (error != 0) unlink(temp_path.c_str());
  return error;
}

int WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode) {
  // With O_EXCL the open fails when anything exists at path, a link included.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  // Removing is limited to this call's own file, since an existing path already made the open
  // fail.
  if (error != 0) unlink(path.c_str());
  return error;
}

int RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  // A bare name has the current folder as its folder, and "/x" keeps the root.
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return path.substr(0, cut);
}

}  // namespace plv
