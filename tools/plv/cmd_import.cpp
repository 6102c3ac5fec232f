// plv import IN [OUT.jpg]: a picture imported exactly as the program imports a chosen or dropped
// file.

#include <cstdio>
#include <string>

#include "app/program_folders.h"
#include "app/settings.h"
#include "commands.h"
#include "picture/picture_files.h"
#include "picture/picture_import.h"
#include "platform/error.h"

namespace plv::tool {

namespace {

// The picture becomes the user's frame picture, as "Browse..." makes it.
int ImportForUser(const std::string& in) {
  if (!EstablishAppDataFolder()) return Fail("cannot make the program's data folder");
  if (!CopyAndResize(in, StoredPicture())) return Fail(in + ": no picture file, or an empty picture");
  WriteRegString(SettingsKey, "P", StoredPicture());
  std::printf("%s\n", StoredPicture().c_str());
  return kSuccess;
}

int ImportTo(const std::string& in, const std::string& out) {
  if (!StorePicture(in, out)) return Fail(in + ": an empty picture; nothing written");
  return kSuccess;
}

}  // namespace

int RunImport(const std::vector<std::string>& args) {
  const Command& self = CommandNamed("import");
  if (args.empty() || args.size() > 2) return UsageError(self, "name a picture file and at most one output file");
  try {
    return args.size() == 1 ? ImportForUser(args[0]) : ImportTo(args[0], args[1]);
  } catch (const Error& e) {
    return Fail(args[0] + ": " + e.what());
  }
}

}  // namespace plv::tool
