/*
 * Names the two settings roots and recognises the log-on start key path after normalizing it,
 * ignoring ASCII case.
 */
#include "platform/registry.h"

#include "platform/ascii_case.h"

namespace plv {

namespace {

constexpr std::string_view kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

const char* RegRootName(RegRoot root) {
  return root == RegRoot::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool IsRunKey(std::string_view key_path) { return EqualIgnoringAsciiCase(NormalizeKeyPath(key_path), kRunKeyPath); }

}  // namespace plv
