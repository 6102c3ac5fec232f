#include "platform/registry.h"

namespace plv {

namespace {

constexpr std::string_view kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

const char* RegRootName(RegRoot root) {
  return root == RegRoot::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool IsRunKey(std::string_view key_path) { return SameName(NormalizeKeyPath(key_path), kRunKeyPath); }

}  // namespace plv
