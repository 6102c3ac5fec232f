// plv install: copies frame packages into the user's Frames folder, where the program finds them.

#include <cstdio>
#include <filesystem>

#include "app/program_folders.h"
#include "commands.h"
#include "frames/frame_install.h"
#include "frames/frame_names.h"
#include "frames/package_header.h"

namespace plv::tool {

namespace {

namespace fs = std::filesystem;

// Installs one package; an error text, empty when it was installed.
std::string Install(const std::string& package) {
  // The error_code overloads keep filesystem failures from throwing; a failed test reads as "no
  // such file".
  std::error_code error;
  if (!fs::is_regular_file(package, error)) return "no such file";
  const auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(fs::file_size(package, error)));
  // Only pcUsable goes on to be copied; both other results return their reason.
  switch (CheckPackageHeader(package, size)) {
    case pcUsable:
      break;
    case pcRefused:
      return "the package is refused by its usable flag; the program would delete it";
    default:
      return "not a frame package; the program would delete it";
  }
  const std::string name = InstallNameOf(package);
  const std::string target = InstallTarget(FramesFolder(), name);
  // A target that is only the folder plus ".plv" means no frame name could be taken from the file
  // name.
  if (target == FramesFolder() + ".plv") return "its file name holds no frame name";
  // Tested before copying so that the message can say the package replaced an earlier one.
  const bool replaced = fs::exists(target, error);
  if (!InstallFramePackage(package, target)) return "cannot be copied to " + target;
  std::printf("%s -> %s%s, listed as \"%s\"\n", package.c_str(), target.c_str(), replaced ? " (replaced)" : "",
              FrameFileToDisplayName(fs::path(target).filename().string()).c_str());
  return {};
}

}  // namespace

int RunInstall(const std::vector<std::string>& args) {
  const Command& self = CommandNamed("install");
  if (args.empty()) return UsageError(self, "name at least one package");
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '-') return UsageError(self, "unknown option " + a);
  }
  // The data folder is established once, before any package is tried.
  if (!EstablishAppDataFolder()) return Fail("the user's data folder cannot be created");
  bool all_installed = true;
  // Each package is handled on its own; a failure is printed and the rest are still installed.
  for (const std::string& package : args) {
    const std::string error = Install(package);
    if (!error.empty()) {
      std::fprintf(stderr, "plv install: %s: %s\n", package.c_str(), error.c_str());
      all_installed = false;
    }
  }
  return all_installed ? kSuccess : kFailure;
}

}  // namespace plv::tool
