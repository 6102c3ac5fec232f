#pragma once

#include <string>

namespace plv {

// The folders of the XDG base directory and user-dirs conventions. Paths come without a
// trailing "/" (except the root itself); an empty result means the folder is unknown.

// $HOME, or the home folder of the user's account entry.
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config.
std::string XdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share.
std::string XdgDataHome();
// The first absolute entry of $XDG_CONFIG_DIRS, otherwise /etc/xdg: machine-wide configuration.
std::string XdgConfigDir();

// A folder of the user-dirs settings ($XDG_CONFIG_HOME/user-dirs.dirs), by its name there
// without "XDG_" and "_DIR" ("PICTURES", "DOCUMENTS", "DESKTOP"): the folder the file names, or,
// where it names none in a valid form (no such file at all, say), the user-dirs default below the
// home folder ($HOME/Pictures, $HOME/Documents, $HOME/Desktop, ...). Empty when the file names the
// home folder itself (which means "not used"), and for a name without a default. Whether the
// folder exists is not checked.
std::string XdgUserDir(const std::string& name);

// Removes trailing "/" characters, keeping a lone "/".
std::string WithoutTrailingSlash(std::string path);

}  // namespace plv
