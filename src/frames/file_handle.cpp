/*
 * Wraps a POSIX file descriptor: opening, reading and writing retry when interrupted, and every
 * other failure closes the file first and then raises through RaiseIoErrorFromErrno.
 */
#include "frames/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io_error.h"

namespace plv {

namespace {

int OpenOrRaise(const std::string& path, int flags) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of started programs; for new files, 0666 is reduced by
    // the umask.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseIoErrorFromErrno(errno);
  return fd;
}

}  // namespace

TFileHandle TFileHandle::OpenForReading(const std::string& path) { return TFileHandle(OpenOrRaise(path, O_RDONLY)); }

TFileHandle TFileHandle::Create(const std::string& path) {
  return TFileHandle(OpenOrRaise(path, O_RDWR | O_CREAT | O_TRUNC));
}

// The destructor must not throw, so it closes quietly.
TFileHandle::~TFileHandle() { CloseQuietly(); }

void TFileHandle::CloseQuietly() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t TFileHandle::Read(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, bytes + done, count - done);
    // End of file stops the loop early; the short count tells the caller.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Close();
      RaiseIoErrorFromErrno(error);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void TFileHandle::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error means the device is full.
      const int error = n < 0 ? errno : ENOSPC;
      Close();
      RaiseIoErrorFromErrno(error);
    }
    done += static_cast<std::size_t>(n);
  }
}

void TFileHandle::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // The descriptor is dropped before close, so a raised error never leads to a second close; EINTR
  // counts as closed.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) RaiseIoErrorFromErrno(errno);
}

}  // namespace plv
