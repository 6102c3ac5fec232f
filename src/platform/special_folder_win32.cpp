/*
 * Asks the shell for the folder in a MAX_PATH wide buffer, without creating it, and turns the
 * answer into UTF-8.
 */
#include "platform/special_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/wide_text.h"

namespace plv {

std::string SpecialFolderPath(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
  return Narrow(path);
}

}  // namespace plv
