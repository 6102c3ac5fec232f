/*
 * Parses the "SHP" install argument, derives a frame name from a package path, and builds the
 * installed package's path; it also recognizes the hidden install-copy names that the scan and the
 * install clean up.
 */
#include "frames/frame_install.h"

namespace plv {

namespace {

constexpr std::string_view kInstallPrefix = "SHP";

// Bytes of UTF-8 text are above 127 after the unsigned cast, so only ASCII blanks and controls are
// trimmed.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

bool IsInstallCopyName(std::string_view name) {
  // Example: ".install-aB3xY9" matches; ".install-aB3x" is too short, and ".install-aB3_Y9" holds
  // a character that is not a letter or digit.
  if (!name.starts_with(kInstallCopyPrefix) || name.size() != kInstallCopyPrefix.size() + kInstallCopyUniqueLength) {
    return false;
  }
  for (const char c : name.substr(kInstallCopyPrefix.size())) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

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
  // Rest stays empty for exactly "SHP"; it is set even when Requested is false.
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

}  // namespace plv
