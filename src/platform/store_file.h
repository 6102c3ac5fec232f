#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/reg_file.h"

namespace plv {

// How one access to a store ended.
enum class StoreResult {
  kDone,
  kKeyUnavailable,  // the store's folder, lock or file cannot be opened: the key cannot be opened
  kWriteRefused,    // the store was readable but the new file could not be written
};

// One store file in the registry's export text, holding the keys below one root
// ("HKEY_CURRENT_USER"). Every call opens the file, does one access and closes it: nothing is
// cached, so a value written by another process is seen at the next call.
//
// Each read-modify-write holds an exclusive lock on a lock file beside the store (PATH.lock),
// so two processes writing at once never lose each other's values. The new text replaces the
// file by a rename, so a reader (which takes no lock) or a crash at any moment sees the old or
// the new file whole. A damaged file is copied aside (PATH.damaged, PATH.damaged-2, ...) before
// the first write that replaces it.
class StoreFile {
 public:
  StoreFile(std::string path, std::string root_name);

  // Whether each write waits until the new file is on the disk before it replaces the old one.
  void SetSyncWrites(bool sync) { sync_ = sync; }
  const std::string& Path() const { return path_; }

  // Opens the key below the root, creating it and every missing key above it, and reads a value.
  StoreResult Query(std::string_view key_path, std::string_view name, std::optional<RegValue>* value) const;
  // Opens (creates) the key and stores the value; a value with the same name is replaced.
  StoreResult Set(std::string_view key_path, const RegValue& value) const;
  // Stores several values of one key in one replacement of the file: afterwards the file holds
  // what Set of each value in turn would leave, and a crash leaves all of them old or all new. A
  // value whose name the store refuses ends the batch: those before it are stored. *refused (when
  // given) receives the index of the first value not stored (values.size() when all were).
  StoreResult SetValues(std::string_view key_path, std::span<const RegValue> values,
                        std::size_t* refused = nullptr) const;
  // Opens (creates) the key and deletes the value; *deleted tells whether one was deleted.
  StoreResult Delete(std::string_view key_path, std::string_view name, bool* deleted) const;

 private:
  // What a change did to the content; kNoKey when the key it needs cannot be opened (a path
  // beyond the registry's bounds), which the access ends with as kKeyUnavailable.
  enum class Change { kNone, kWrite, kNoKey };
  std::string FullKeyPath(std::string_view key_path) const;
  // Runs change on the current content under the lock and writes the result when it asks to.
  StoreResult Modify(const std::function<Change(RegDocument&)>& change) const;

  std::string path_;
  std::string root_name_;
  bool sync_ = false;
};

}  // namespace plv
