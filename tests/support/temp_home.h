/*
 * Gives each test its own home folder, made with mkdtemp, and points HOME and the three XDG
 * variables into it. The destructor deletes that tree and puts each variable back as it was before
 * the constructor, so a variable that was unset becomes unset again. The free functions after the
 * class read, write and probe files by path. WriteFile creates missing parent folders first.
 */
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_ops.h"

namespace plv::test {

// A fresh home folder for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CONFIG_DIRS
// point into it while the object lives, and it is removed afterwards. Tests run in parallel, so
// each gets its own below the test program's home.
class TempHome {
 public:
  TempHome() {
    const char* base = std::getenv("HOME");
    // Without an absolute HOME the folder goes under /tmp; mkdtemp replaces the six X's with
    // unique characters.
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/t-XXXXXX";
    // mkdtemp makes only the last folder, so its parent is made first.
    MakeFolders(FolderOf(pattern));
    // A failure aborts the whole test program.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    // Saving before any setenv records the values from before this object, and the destructor
    // restores them.
    Save("HOME");
    Save("XDG_CONFIG_HOME");
    Save("XDG_DATA_HOME");
    Save("XDG_CONFIG_DIRS");
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ + "/etc-xdg").c_str(), 1);
  }
  ~TempHome() {
    // FTW_DEPTH visits contents before their folder, so remove finds each folder empty. FTW_PHYS
    // removes links without following them. At most 16 descriptors stay open.
    nftw(root_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
         FTW_DEPTH | FTW_PHYS);
    for (const auto& [name, value] : saved_) {
      if (value.has_value) {
        setenv(name.c_str(), value.text.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Root() const { return root_; }
  std::string ConfigHome() const { return root_ + "/.config"; }
  std::string UserStore() const { return root_ + "/.config/Corvantix/Pale Lumen Vista/user.reg"; }
  std::string MachineStore() const { return root_ + "/etc-xdg/Corvantix/Pale Lumen Vista/machine.reg"; }

 private:
  // Saved keeps an unset variable apart from one set to empty text.
  struct Saved {
    bool has_value = false;
    std::string text;
  };
  void Save(const char* name) {
    const char* v = std::getenv(name);
    saved_.push_back({name, Saved{v != nullptr, v != nullptr ? v : ""}});
  }

  std::string root_;
  std::vector<std::pair<std::string, Saved>> saved_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  MakeFolders(FolderOf(path));
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace plv::test
