/*
 * Finds the user's home, configuration, data and user-dirs folders from the environment, the
 * account entry and the user-dirs.dirs file. HomeFolder underlies the others: both the "~/"
 * fallbacks and the "$HOME" values in the file are built from it. Each function reads its sources
 * afresh at every call, and an empty string is passed along to mean "unknown".
 */
#include "platform/xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace plv {

namespace {

// An unset or relative variable counts as unset, which sends the caller to its fallback.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return WithoutTrailingSlash(value);
}

std::string UnderHome(const char* relative) {
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  // A home of "/" gives "/.config", not "//.config".
  return (home == "/" ? "" : home) + "/" + relative;
}

// The text between the double quotes of a user-dirs value, backslash escapes resolved.
bool Unquote(std::string_view quoted, std::string* out) {
  // A backslash makes the next character literal, and a backslash at the very end stays as it is:
  // "a\"b" in quotes gives a"b.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  quoted = quoted.substr(1, quoted.size() - 2);
  out->clear();
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    *out += quoted[i];
  }
  return true;
}

// The folders xdg-user-dirs makes below the home folder when nothing else is set.
struct TUserDirDefault {
  std::string_view name;
  const char* folder;
};
// Looked up by exact name; a name missing from this table has no default.
constexpr TUserDirDefault kUserDirDefaults[] = {
    {"DESKTOP", "Desktop"},     {"DOWNLOAD", "Downloads"}, {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"},
    {"DOCUMENTS", "Documents"}, {"MUSIC", "Music"},        {"PICTURES", "Pictures"},   {"VIDEOS", "Videos"},
};

std::string UserDirDefault(const std::string& name) {
  for (const TUserDirDefault& d : kUserDirDefaults) {
    if (d.name == name) return UnderHome(d.folder);
  }
  return {};
}

}  // namespace

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return home;
  // A fixed 16384-byte buffer; an account entry too large for it makes getpwuid_r fail, and the
  // home is then unknown.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return WithoutTrailingSlash(found->pw_dir);
  }
  return {};
}

std::string XdgConfigHome() {
  std::string dir = AbsoluteEnv("XDG_CONFIG_HOME");
  return dir.empty() ? UnderHome(".config") : dir;
}

std::string XdgDataHome() {
  std::string dir = AbsoluteEnv("XDG_DATA_HOME");
  return dir.empty() ? UnderHome(".local/share") : dir;
}

std::string XdgConfigDir() {
  // Entries are separated by ':', and empty or relative ones are skipped: "rel::/opt/xdg/:/etc"
  // gives "/opt/xdg".
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
    std::string_view rest = dirs;
    while (!rest.empty()) {
      const std::size_t end = rest.find(':');
      const std::string_view entry = rest.substr(0, end);
      if (!entry.empty() && entry.front() == '/') return WithoutTrailingSlash(std::string(entry));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return "/etc/xdg";
}

std::string XdgUserDir(const std::string& name) {
  const std::string config = XdgConfigHome();
  if (config.empty()) return UserDirDefault(name);
  // A missing file fails the first getline, so no line is read and the default is used.
  std::ifstream file(config + "/user-dirs.dirs");
  const std::string wanted = "XDG_" + name + "_DIR=";
  const std::string home = HomeFolder();
  std::string line;
  std::optional<std::string> result;
  while (std::getline(file, line)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // Compared after trimming blanks, tabs and a trailing carriage return, so a line ending in
    // CRLF still matches.
    if (text.substr(0, wanted.size()) != wanted) continue;
    std::string value;
    if (!Unquote(text.substr(wanted.size()), &value)) continue;
    // Only "$HOME/..." and absolute paths are valid forms; the last valid line counts.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      if (home.empty()) continue;
      // Keeps everything after the five characters of "$HOME": with home /home/u, "$HOME/Pics"
      // becomes "/home/u/Pics".
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    // Overwritten by each later valid line, so the last valid one is kept.
    result = WithoutTrailingSlash(value);
  }
  if (!result) return UserDirDefault(name);
  // Compared after the trailing slashes are removed, so "$HOME/" also counts as naming the home
  // itself.
  if (*result == home) return {};
  return *result;
}

}  // namespace plv
