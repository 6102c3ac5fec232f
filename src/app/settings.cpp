/*
 * Wraps the registry store for text values. Each call maps MachineWide to a root and hands one
 * request to the registry layer, then turns the result into a thrown error, an empty string or a
 * flag.
 */
#include "app/settings.h"

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"

namespace plv {

namespace {

RegRoot RootOf(bool machine_wide) { return machine_wide ? RegRoot::kLocalMachine : RegRoot::kCurrentUser; }

RegValue StringValue(std::string_view name, std::string_view text) {
  RegValue value{std::string(name), regString, std::string(text)};
  // Text values are stored with a terminating zero character, which ReadRegString's cut at the
  // first zero removes again.
  value.data += '\0';
  return value;
}

}  // namespace

void WriteRegString(std::string_view KeyPath, std::string_view ValueName, std::string_view Text, bool MachineWide) {
  WriteRegStrings(KeyPath, {{ValueName, Text}}, MachineWide);
}

void WriteRegStrings(std::string_view KeyPath, std::initializer_list<TRegString> Values, bool MachineWide) {
  std::vector<RegValue> values;
  values.reserve(Values.size());
  for (const TRegString& v : Values) values.push_back(StringValue(v.Name, v.Text));
  std::size_t refused = 0;
  if (RegSetValues(RootOf(MachineWide), KeyPath, values, &refused) == StoreResult::kWriteRefused) {
    // The index of the refused value is clamped to the last value, so a reported index past the
    // end still names a value.
    throw Error(FormatMessage("Failed to set data for '%s'", values[std::min(refused, values.size() - 1)].name));
  }
}

std::string ReadRegString(std::string_view KeyPath, std::string_view ValueName, bool MachineWide) {
  std::optional<RegValue> value;
  if (RegQueryValue(RootOf(MachineWide), KeyPath, ValueName, &value) != StoreResult::kDone || !value) return {};
  // An empty value reads as empty before its type is checked, so an empty value of another type
  // raises no error.
  if (value->data.empty()) return {};
  if (value->type != regString && value->type != regExpandString) {
    throw Error(FormatMessage("Invalid data type for '%s'", std::string(ValueName)));
  }
  return value->data.substr(0, value->data.find('\0'));
}

bool DeleteRegValue(std::string_view KeyPath, std::string_view ValueName, bool MachineWide) {
  bool deleted = false;
  RegDeleteValue(RootOf(MachineWide), KeyPath, ValueName, &deleted);
  return deleted;
}

}  // namespace plv
