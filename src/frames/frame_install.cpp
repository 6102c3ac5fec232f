#include "frames/frame_install.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/file_ops.h"

namespace plv {

namespace {

constexpr std::string_view kInstallPrefix = "SHP";

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string InstallNameOf(std::string_view path) {
  const std::size_t delimiter = path.find_last_of("/\\:");
  std::string name(delimiter == std::string_view::npos ? path : path.substr(delimiter + 1));
  name = name.substr(0, name.find('['));
  return name.substr(0, name.find('.'));
}

TInstallArgument ParseInstallArgument(std::string_view first_argument) {
  std::string argument;
  for (const char c : first_argument) {
    if (c != '"') argument += c;
  }
  TInstallArgument result;
  result.Requested = argument.starts_with(kInstallPrefix);
  if (argument.size() > kInstallPrefix.size()) result.Rest = argument.substr(kInstallPrefix.size());
  result.InstallName = InstallNameOf(result.Rest);
  return result;
}

std::string InstallTarget(const std::string& frames_folder, const std::string& install_name) {
  std::size_t first = 0;
  std::size_t last = install_name.size();
  while (first < last && IsBlankOrControl(install_name[first])) ++first;
  while (last > first && IsBlankOrControl(install_name[last - 1])) --last;
  return frames_folder + install_name.substr(first, last - first) + ".plv";
}

bool InstallFramePackage(const std::string& source, const std::string& target) {
  const std::string folder = FolderOf(target);
  if (MakeFolders(folder) != 0 || !IsRegularFile(source)) return false;
  // A hidden name: a scan of the folder never lists a copy in progress.
  std::string temp = folder + "/.install-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  close(fd);
  std::error_code error;
  std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::rename(temp, target, error);
  if (error) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace plv
