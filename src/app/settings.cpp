#include "app/settings.h"

#include "platform/error.h"
#include "platform/registry.h"

namespace plv {

namespace {

RegRoot RootOf(bool machine_wide) { return machine_wide ? RegRoot::kLocalMachine : RegRoot::kCurrentUser; }

}  // namespace

void WriteRegString(std::string_view KeyPath, std::string_view ValueName, std::string_view Text, bool MachineWide) {
  RegValue value{std::string(ValueName), regString, std::string(Text)};
  value.data += '\0';
  if (RegSetValue(RootOf(MachineWide), KeyPath, value) == StoreResult::kWriteRefused) {
    throw Error(FormatMessage("Failed to set data for '%s'", std::string(ValueName)));
  }
}

std::string ReadRegString(std::string_view KeyPath, std::string_view ValueName, bool MachineWide) {
  std::optional<RegValue> value;
  if (RegQueryValue(RootOf(MachineWide), KeyPath, ValueName, &value) != StoreResult::kDone || !value) return {};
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
