/*
 * Lists the usable frame packages of a folder and finds one by name while ignoring case.
 * ScanFramesFolder first clears install leftovers, then checks every visible regular ".plv" file
 * with CheckPackageHeader, deletes those it does not accept, and sorts the rest. FindFramePackage
 * tries the exact name before a case-blind search of the listing.
 */
#include "frames/frame_catalogue.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "frames/frame_install.h"
#include "frames/package_header.h"
#include "platform/ascii_case.h"
#include "platform/locale_text.h"

namespace plv {

namespace {

struct TCloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The names in a folder in the order the system lists them, without "." and "..".
std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, TCloseDir> dir(opendir(folder.c_str()));
  // An unreadable or missing folder lists nothing.
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

bool EndsWithPlv(const std::string& name) {
  return name.size() >= 4 && EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".plv");
}

bool IsHidden(const std::string& name) { return name[0] == '.'; }

// The size of a regular file (links followed); false for anything else.
bool RegularFileSize(const std::string& path, std::uint64_t* size) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace

std::vector<std::string> ScanFramesFolder(const std::string& frames_folder,
                                          const std::function<void(const std::string& file_name)>& on_first_refusal) {
  RemoveStaleInstallCopies(frames_folder);
  std::vector<std::string> names;
  int refused = 0;
  for (const std::string& name : FolderListing(frames_folder)) {
    if (IsHidden(name) || !EndsWithPlv(name)) continue;
    const std::string path = frames_folder + name;
    std::uint64_t size = 0;
    if (!RegularFileSize(path, &size)) continue;
    // A folder listing reports the low 32 bits of the size, as a signed number.
    const auto listed_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
    const std::uint8_t check = CheckPackageHeader(path, listed_size);
    if (check == pcUsable) {
      names.push_back(name);
      continue;
    }
    // Both refused packages and non-packages are removed; only refused packages count towards
    // on_first_refusal.
    unlink(path.c_str());
    if (check != pcNotAPackage) {
      // refused counts every refusal, but only the first one reaches the callback.
      if (refused == 0 && on_first_refusal) on_first_refusal(name);
      ++refused;
    }
  }
  // stable_sort keeps equal names in listing order.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareTextIgnoringCase(a, b) < 0; });
  return names;
}

std::string FindFramePackage(const std::string& frames_folder, const std::string& file_name) {
  std::uint64_t size = 0;
  if (RegularFileSize(frames_folder + file_name, &size)) return frames_folder + file_name;
  // Example: asked for "sunny.plv" while "Sunny.PLV" is listed, the exact lookup fails and the
  // listing search returns the folder plus "Sunny.PLV".
  const std::string wanted = UpperCaseText(file_name);
  for (const std::string& name : FolderListing(frames_folder)) {
    if (UpperCaseText(name) == wanted && RegularFileSize(frames_folder + name, &size)) return frames_folder + name;
  }
  return {};
}

}  // namespace plv
