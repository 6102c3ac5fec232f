/*
 * Keeps the program's identity, folders and arguments in one function-local record. Start-up fills
 * it through the setters, and the getters hand its fields out by reference. SetProgramIdentity
 * fills the executable, the title and the program folder. EstablishAppDataFolder fills the data,
 * frames and images folders, and SetProgramArguments fills the arguments. A getter called before
 * its setter returns an empty string.
 */
#include "app/program_folders.h"

#include "app/platform_services.h"
#include "platform/ascii_case.h"
#include "platform/file_ops.h"
#include "platform/path_delim.h"

namespace plv {

namespace {

struct ProgramFolders {
  std::string executable;
  std::string title;
  std::string app;
  std::string app_data;
  std::string frames;
  std::string images;
  std::vector<std::string> arguments;
};

ProgramFolders& Folders() {
  static ProgramFolders folders;
  return folders;
}

}  // namespace

std::string AppTitleOf(std::string_view executable_path) {
  const std::size_t slash = executable_path.find_last_of(kPathDelimiters);
  std::string title(slash == std::string_view::npos ? executable_path : executable_path.substr(slash + 1));
  // Cuts at the first ".", so "My.App.exe" gives "My"; when there is no dot, find gives npos and
  // the whole name is kept.
  title = title.substr(0, title.find('.'));
  if (title.empty()) return title;
  return title.front() + AsciiLowerCase(std::string_view(title).substr(1));
}

void SetProgramIdentity(const std::string& executable_path) {
  ProgramFolders& f = Folders();
  f.executable = executable_path;
  f.title = AppTitleOf(executable_path);
  f.app = WithTrailingBackslash(FolderOf(executable_path));
}

bool EstablishAppDataFolder() {
  ProgramFolders& f = Folders();
  const std::string roaming = RoamingAppDataFolder();
  if (roaming.empty()) return false;
  f.app_data = WithTrailingBackslash(roaming) + WithTrailingBackslash(std::string("Corvantix") + PathDelim + "Pale Lumen Vista");
  // MakeFolders gets the path without its trailing separator; any result other than 0 counts as a
  // failure.
  if (MakeFolders(f.app_data.substr(0, f.app_data.size() - 1)) != 0) return false;
  f.frames = f.app_data + "Frames" + PathDelim;
  f.images = f.app_data + "Images" + PathDelim;
  return true;
}

void SetProgramArguments(std::vector<std::string> arguments) { Folders().arguments = std::move(arguments); }

std::string ParamStr(int index) {
  const std::vector<std::string>& arguments = Folders().arguments;
  // Index 0 and any index past the last argument give an empty string.
  return index >= 1 && static_cast<std::size_t>(index) <= arguments.size() ? arguments[index - 1] : std::string();
}

int ParamCount() { return static_cast<int>(Folders().arguments.size()); }

const std::string& ExecutableFile() { return Folders().executable; }
const std::string& AppTitle() { return Folders().title; }
const std::string& AppFolder() { return Folders().app; }
const std::string& AppDataFolder() { return Folders().app_data; }
const std::string& FramesFolder() { return Folders().frames; }
const std::string& ImagesFolder() { return Folders().images; }

}  // namespace plv
