/*
 * Unscrambles a package into a uniquely named temporary file made by mkstemp and deletes that file
 * when the object is destroyed.
 */
#include "temp_archive.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "frames/unscramble_package.h"
#include "platform/io_error.h"

namespace plv::tool {

TTempArchive::TTempArchive(const std::string& package_file) {
  std::string pattern = (std::filesystem::temp_directory_path() / "plv-archive-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) RaiseIoErrorFromErrno(errno);
  ::close(fd);
  path_ = pattern;
  try {
    ok_ = UnscramblePackage(package_file, path_);
  } catch (...) {
    ::unlink(path_.c_str());
    throw;
  }
}

TTempArchive::~TTempArchive() { ::unlink(path_.c_str()); }

}  // namespace plv::tool
