#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace plv {

// The program's settings key and the log-on start key, both in the user's store.
inline constexpr std::string_view SettingsKey = "\\SoftWare\\Corvantix\\Pale Lumen Vista\\S";
inline constexpr std::string_view RunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Every setting is read, written and deleted through these three. Each call opens the key
// (creating it and the keys above it, also for reads and deletes), does one access and closes:
// nothing is cached. MachineWide selects the machine-wide store instead of the user's.
//
// Stores Text as a text value. Nothing happens when the key cannot be opened; a store that
// refuses the value raises plv::Error "Failed to set data for 'NAME'".
void WriteRegString(std::string_view KeyPath, std::string_view ValueName, std::string_view Text, bool MachineWide = false);

// One named text of a batch write.
struct TRegString {
  std::string_view Name;
  std::string_view Text;
};

// Stores several texts of one key as WriteRegString of each in turn would, in one replacement of
// the store: afterwards the store holds what the single writes would leave, and a crash leaves all
// of them old or all new. A refused value raises "Failed to set data for 'NAME'" for the first
// refused NAME, after the values before it were stored.
void WriteRegStrings(std::string_view KeyPath, std::initializer_list<TRegString> Values, bool MachineWide = false);

// The value's text up to its first zero character (expandable texts are not expanded); empty
// when the value or the key does not exist. A value of another type raises plv::Error
// "Invalid data type for 'NAME'".
std::string ReadRegString(std::string_view KeyPath, std::string_view ValueName, bool MachineWide = false);

// Deletes the value; true when one was deleted. A missing value changes nothing.
bool DeleteRegValue(std::string_view KeyPath, std::string_view ValueName, bool MachineWide = false);

}  // namespace plv
