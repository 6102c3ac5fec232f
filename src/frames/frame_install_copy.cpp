// Installing a package file on Linux: the copy is written under a lock (flock) and renamed over
// the target when whole; a copy whose lock is free is a killed install's leftover.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "frames/frame_install.h"
#include "platform/file_ops.h"

namespace plv {

namespace {

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Whether the open file is the one the path names now.
bool IsFileAt(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

// Creates a new copy file in folder and takes its lock; its descriptor, or -1. A cleaner may take
// a copy for a leftover in the moment between its creation and the lock and delete it: then
// another one is made.
int CreateLockedCopy(const std::string& folder, std::string* path) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = folder + std::string(kInstallCopyPrefix) + std::string(kInstallCopyUniqueLength, 'X');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) == 0 && IsFileAt(fd, name)) {
      *path = std::move(name);
      return fd;
    }
    close(fd);
  }
  return -1;
}

// Copies the whole file source into the open file out, with the source's access rights.
bool CopyInto(const std::string& source, int out) {
  const TFileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!in || fstat(in.get(), &st) != 0 || fchmod(out, st.st_mode & 07777) != 0) return false;
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t n = read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return false;
      done += written;
    }
  }
}

}  // namespace

bool InstallFramePackage(const std::string& source, const std::string& target) {
  const std::string folder = FolderOf(target) + "/";
  if (MakeFolders(folder) != 0 || !IsRegularFile(source)) return false;
  RemoveStaleInstallCopies(folder);
  std::string copy;
  const TFileDescriptor out(CreateLockedCopy(folder, &copy));
  if (!out) return false;
  if (!CopyInto(source, out.get()) || rename(copy.c_str(), target.c_str()) != 0) {
    unlink(copy.c_str());
    return false;
  }
  return true;  // closing the copy releases its lock
}

void RemoveStaleInstallCopies(const std::string& folder) {
  std::vector<std::string> stale;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (IsInstallCopyName(entry->d_name)) stale.push_back(folder + entry->d_name);
    }
    closedir(dir);
  }
  for (const std::string& path : stale) {
    const TFileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    // A copy whose lock is free is no install's any more; the name is checked to be still that file.
    if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
        IsFileAt(fd.get(), path)) {
      unlink(path.c_str());
    }
  }
}

}  // namespace plv
