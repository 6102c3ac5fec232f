#pragma once

#include <string>
#include <string_view>

namespace plv {

// An install's copy in progress, written beside its target and renamed over it when whole:
// ".install-" and six letters or digits. The copying is each system's (frame_install_copy.cpp,
// frame_install_copy_win32.cpp): a copy is held while it is written, and a copy nobody holds is
// a killed install's leftover, which the next install or scan deletes.
inline constexpr std::string_view kInstallCopyPrefix = ".install-";
inline constexpr std::size_t kInstallCopyUniqueLength = 6;
bool IsInstallCopyName(std::string_view name);

// Installing a frame package named on the program's command line: "SHP" immediately followed by
// the package's path, for example SHP/home/me/Downloads/Sunny-Beach[2].plv. The package is copied
// into the Frames folder as Sunny-Beach.plv.

struct TInstallArgument {
  bool Requested = false;   // the argument starts with "SHP" (capital letters)
  std::string Rest;         // the argument from its fourth character on: the package's path
  std::string InstallName;  // InstallNameOf(Rest)
};

// Reads the first argument. Double quotes are removed wherever they stand, as the command line of
// a desktop shortcut may carry them; a path with spaces arrives as one argument.
TInstallArgument ParseInstallArgument(std::string_view first_argument);

// The frame name of a package path: the part after the last "/", "\" or ":", cut at its first
// "[" and then at its first ".". "/tmp/Sunny-Beach[2].plv" gives "Sunny-Beach". The result never
// holds a path delimiter or a ".", so a name made from it stays inside its folder.
std::string InstallNameOf(std::string_view path);

// The place of an installed package: frames_folder (ending in "/") + install_name without leading
// and trailing blanks and control characters + ".plv".
std::string InstallTarget(const std::string& frames_folder, const std::string& install_name);

// Creates the folder of target with every missing folder above it and copies the regular file
// source to target, replacing an existing one. The copy is written beside the target under a
// hidden name (".install-" and six letters or digits), locked while it is written, and renamed over
// the target, so a failed copy leaves no half-written package and a package installed from the
// Frames folder itself stays whole. Returns false on any failure, which is not reported.
bool InstallFramePackage(const std::string& source, const std::string& target);

// Deletes the copies that installs killed on their way left in folder (which ends in "/"): files
// with exactly the copies' name whose lock no install holds any more. Every install and every scan
// of the Frames folder does this first; a copy in progress is left alone.
void RemoveStaleInstallCopies(const std::string& folder);

}  // namespace plv
