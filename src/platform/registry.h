#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/reg_file.h"
#include "platform/store_file.h"

namespace plv {

// The two roots of the settings: the user's own and the machine-wide one.
enum class RegRoot { kCurrentUser, kLocalMachine };

// Where the roots live on Linux (on Windows they are the registry's own):
//  - the user's store: $XDG_CONFIG_HOME/Corvantix/Pale Lumen Vista/user.reg
//  - the machine-wide store: FIRST_XDG_CONFIG_DIR/Corvantix/Pale Lumen Vista/machine.reg
//    (/etc/xdg/... unless $XDG_CONFIG_DIRS names another folder first)
//  - the log-on start key (RunKey) of either root: the autostart folder beside the store,
//    $XDG_CONFIG_HOME/autostart or FIRST_XDG_CONFIG_DIR/autostart.
std::string RegStorePath(RegRoot root);
std::string RegAutostartFolder(RegRoot root);
// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE", the first component of every key in the file.
const char* RegRootName(RegRoot root);

// Whether a key path names the log-on start key "Software\Microsoft\Windows\CurrentVersion\Run".
bool IsRunKey(std::string_view key_path);

// The three accesses of the settings operations. Each opens the key below the root (creating it
// and every missing key above it), does its access and closes everything.
StoreResult RegQueryValue(RegRoot root, std::string_view key_path, std::string_view name, std::optional<RegValue>* value);
StoreResult RegSetValue(RegRoot root, std::string_view key_path, const RegValue& value);
// Several values of one key at once (StoreFile::SetValues): one replacement of the store file;
// values of the log-on start key are set one after the other.
StoreResult RegSetValues(RegRoot root, std::string_view key_path, std::span<const RegValue> values,
                         std::size_t* refused);
StoreResult RegDeleteValue(RegRoot root, std::string_view key_path, std::string_view name, bool* deleted);

// Whether every store write waits for the disk (off by default: the rename alone keeps the file
// whole across a crash of the program; see StoreFile). The registry of Windows writes as it does.
void SetRegSyncWrites(bool sync);

}  // namespace plv
