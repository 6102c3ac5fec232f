/*
 * The Linux forms of the path helpers, built on the XDG folder lookups.
 */
#include "app/platform_services.h"
#include "platform/xdg.h"

#include <sys/stat.h>

namespace plv {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string WithTrailingBackslash(std::string_view Path) {
  std::string result(Path);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

std::string RoamingAppDataFolder() { return XdgDataHome(); }

std::string PicturesFolder() {
  // A named folder counts only when it exists as a directory; an empty name fails the guard before
  // stat is called.
  for (const char* name : {"PICTURES", "DOCUMENTS", "DESKTOP"}) {
    const std::string folder = XdgUserDir(name);
    if (IsFolder(folder)) return folder;
  }
  return {};
}

}  // namespace plv
