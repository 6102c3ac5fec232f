/*
 * Maps the settings roots onto files on Linux. Each root has a store file under its XDG
 * configuration folder, which is read and written through a fresh StoreFile on each call. The
 * log-on start key is served by the autostart folder instead. The sync flag is shared by all
 * threads and read whenever a StoreFile is made.
 */
#include "platform/registry.h"

#include <atomic>

#include "platform/autostart.h"
#include "platform/xdg.h"

namespace plv {

namespace {

constexpr const char* kStoreFolder = "/Corvantix/Pale Lumen Vista/";

std::atomic<bool> sync_writes{false};

std::string ConfigFolder(RegRoot root) { return root == RegRoot::kCurrentUser ? XdgConfigHome() : XdgConfigDir(); }

// Each access builds its own StoreFile, so a change of the sync flag applies from the next access
// on.
StoreFile Store(RegRoot root) {
  StoreFile store(RegStorePath(root), RegRootName(root));
  store.SetSyncWrites(sync_writes.load());
  return store;
}

}  // namespace

std::string RegStorePath(RegRoot root) {
  const std::string folder = ConfigFolder(root);
  // An empty folder gives an empty path, not a path at the file system's root.
  if (folder.empty()) return {};
  return folder + kStoreFolder + (root == RegRoot::kCurrentUser ? "user.reg" : "machine.reg");
}

std::string RegAutostartFolder(RegRoot root) {
  const std::string folder = ConfigFolder(root);
  return folder.empty() ? std::string() : folder + "/autostart";
}

StoreResult RegQueryValue(RegRoot root, std::string_view key_path, std::string_view name, std::optional<RegValue>* value) {
  if (IsRunKey(key_path)) {
    const std::string folder = RegAutostartFolder(root);
    // Without a configuration folder the autostart folder cannot be named, so nothing is read.
    if (folder.empty()) return StoreResult::kKeyUnavailable;
    return AutostartFolder(folder).Query(name, value);
  }
  return Store(root).Query(key_path, name, value);
}

StoreResult RegSetValue(RegRoot root, std::string_view key_path, const RegValue& value) {
  if (IsRunKey(key_path)) {
    const std::string folder = RegAutostartFolder(root);
    if (folder.empty()) return StoreResult::kKeyUnavailable;
    return AutostartFolder(folder).Set(value);
  }
  return Store(root).Set(key_path, value);
}

StoreResult RegSetValues(RegRoot root, std::string_view key_path, std::span<const RegValue> values,
                         std::size_t* refused) {
  // Values of the start key go in one at a time. *refused gets the index of the first one that
  // fails, and the values before it stay set.
  if (!IsRunKey(key_path)) return Store(root).SetValues(key_path, values, refused);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const StoreResult result = RegSetValue(root, key_path, values[i]);
    if (result != StoreResult::kDone) {
      if (refused != nullptr) *refused = i;
      return result;
    }
  }
  if (refused != nullptr) *refused = values.size();
  return StoreResult::kDone;
}

StoreResult RegDeleteValue(RegRoot root, std::string_view key_path, std::string_view name, bool* deleted) {
  if (IsRunKey(key_path)) {
    *deleted = false;
    const std::string folder = RegAutostartFolder(root);
    if (folder.empty()) return StoreResult::kKeyUnavailable;
    return AutostartFolder(folder).Delete(name, deleted);
  }
  return Store(root).Delete(key_path, name, deleted);
}

void SetRegSyncWrites(bool sync) { sync_writes.store(sync); }

}  // namespace plv
