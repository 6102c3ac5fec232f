#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/reg_file.h"
#include "platform/store_file.h"

namespace plv {

// The log-on start values stored as XDG autostart entries: the value NAME is the file
// FOLDER/NAME.desktop (found without regard to letter case), whose Exec line starts the command
// line the value holds. The exact text written is kept in the entry too, so reading it back gives
// that text. An entry that is hidden ("Hidden=true") or switched off ("X-GNOME-Autostart-enabled=false")
// starts nothing and counts as absent; writing the value replaces it by an entry that runs.
class AutostartFolder {
 public:
  explicit AutostartFolder(std::string folder) : folder_(std::move(folder)) {}

  // Each creates the folder when it is missing, as opening a key creates it.
  StoreResult Query(std::string_view name, std::optional<RegValue>* value) const;
  StoreResult Set(const RegValue& value) const;  // text types only
  StoreResult Delete(std::string_view name, bool* deleted) const;

 private:
  // The entry's path for a value name: an existing file in any letter case, else NAME.desktop.
  // Empty when the name cannot be a file name.
  std::string EntryPath(std::string_view name) const;

  std::string folder_;
};

// The Exec line of a desktop entry that runs a command line in the registry's form: arguments
// separated by blanks, double quotes grouping an argument. Each argument is quoted and escaped
// as desktop entries require, "%" is doubled, and the result is escaped as a desktop entry value.
std::string DesktopExecFromCommandLine(std::string_view command_line);

}  // namespace plv
