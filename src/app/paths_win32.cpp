/*
 * The Windows forms of the path helpers, built on the shell's special-folder lookup.
 */
#include <windows.h>
#include <shlobj.h>

#include "app/platform_services.h"
#include "platform/special_folder.h"

namespace plv {

std::string WithTrailingBackslash(std::string_view Path) {
  std::string result(Path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

std::string RoamingAppDataFolder() { return SpecialFolderPath(CSIDL_APPDATA); }

std::string PicturesFolder() {
  // A folder the shell names is taken without checking that it exists; the first non-empty one
  // wins.
  for (const int csidl : {CSIDL_MYPICTURES, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY}) {
    const std::string folder = SpecialFolderPath(csidl);
    if (!folder.empty()) return folder;
  }
  return {};
}

}  // namespace plv
