/*
 * Keeps registry-style keys and values in one text file and changes it only by read, change,
 * replace. Query, SetValues and Delete each check their names, then hand a lambda to Modify.
 * Modify takes the lock file, reads and parses the store, runs the lambda on the parsed document,
 * and writes the result only when the lambda returns kWrite. Query reads without the lock and
 * enters Modify only when it has to create a missing key. Every member function is const: the only
 * state is the path, the root name and the sync flag, so one object can serve repeated calls.
 */
#include "platform/store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/file_ops.h"

namespace plv {

namespace {

// Owner read and write only, for the lock file and for a store that does not yet exist.
constexpr mode_t kNewStoreMode = 0600;

// Holds an exclusive lock on the lock file for the life of the object.
class ExclusiveLock {
 public:
  // Opens or creates the lock file, then blocks until flock grants the exclusive lock; on any
  // failure fd_ ends as -1, so Held reports false.
  explicit ExclusiveLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewStoreMode);
    if (fd_ < 0) return;
    // A signal that interrupts the wait (EINTR) only restarts it; any other error closes the
    // descriptor and gives up.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~ExclusiveLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A store kept as a symbolic link (say, into a folder of dotfiles) is written where it points,
// so that the rename replaces the file and not the link.
std::string WrittenPath(const std::string& path) {
  struct stat st{};
  // lstat examines the link itself rather than its target; anything that is not a link, or cannot
  // be examined, is written at its own path.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  // A link whose target cannot be resolved (a dangling one, say) is written at the link's own
  // path.
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Copies a damaged store's bytes to the first free name PATH.damaged, PATH.damaged-2, ...
bool KeepAside(const std::string& path, const std::string& bytes, mode_t mode) {
  // Tries at most 1000 names: n 1 gives PATH.damaged and n 2 gives PATH.damaged-2. EEXIST means
  // the name is taken, so the next one is tried; any other error ends the search with false.
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    const int error = WriteNewFile(aside, bytes, mode);
    if (error == 0) return true;
    if (error != EEXIST) return false;
  }
  return false;
}

}  // namespace

StoreFile::StoreFile(std::string path, std::string root_name)
    : path_(std::move(path)), root_name_(std::move(root_name)) {}

std::string StoreFile::FullKeyPath(std::string_view key_path) const {
  const std::string below = NormalizeKeyPath(key_path);
  // The root name, or for a non-empty normalized path the root joined by a backslash:
  // "Software\App" gives "HKEY_CURRENT_USER\Software\App".
  return below.empty() ? root_name_ : root_name_ + "\\" + below;
}

StoreResult StoreFile::Modify(const std::function<Change(RegDocument&)>& change) const {
  if (path_.empty()) return StoreResult::kKeyUnavailable;
  // Held in an optional so that a failed lock can be dropped and taken again in place once the
  // folders exist.
  std::optional<ExclusiveLock> lock(std::in_place, path_ + ".lock");
  if (!lock->Held()) {
    // The first access makes the store's folder.
    lock.reset();
    // Only one retry: if the lock still cannot be held after the folders are made, the key counts
    // as unavailable.
    if (MakeFolders(FolderOf(path_)) != 0) return StoreResult::kKeyUnavailable;
    lock.emplace(path_ + ".lock");
    if (!lock->Held()) return StoreResult::kKeyUnavailable;
  }

  // The link is resolved under the lock, so the damaged copy and the ".new" file sit beside the
  // file that is really replaced.
  const std::string target = WrittenPath(path_);
  std::string text;
  mode_t mode = kNewStoreMode;
  const int read_error = ReadWholeFile(target, &text, &mode);
  // ENOENT counts as an empty store, which the first write creates; any other read error ends the
  // access before the change runs.
  if (read_error != 0 && read_error != ENOENT) return StoreResult::kKeyUnavailable;
  RegDocument doc = ParseRegText(text);
  // The change sees the document read under the lock, so no writer can slip in between this read
  // and the replacement.
  const Change made = change(doc);
  if (made == Change::kNoKey) return StoreResult::kKeyUnavailable;
  if (made == Change::kNone) return StoreResult::kDone;

  // A store that parsed as damaged is copied aside first; if no copy can be made, the write is
  // refused so the damaged bytes are not lost.
  if (doc.damaged && !KeepAside(target, text, mode)) return StoreResult::kWriteRefused;
  // The new text goes to TARGET.new and replaces the target; sync_ decides whether it reaches the
  // disk first.
  if (ReplaceFile(target, target + ".new", FormatRegText(doc), mode, sync_) != 0) return StoreResult::kWriteRefused;
  return StoreResult::kDone;
}

StoreResult StoreFile::Query(std::string_view key_path, std::string_view name, std::optional<RegValue>* value) const {
  // Cleared first, so every path that finds no value leaves it empty.
  value->reset();
  if (!WritableRegName(key_path)) return StoreResult::kKeyUnavailable;
  const std::string key = FullKeyPath(key_path);

  // Files are only ever replaced whole, so a read needs no lock while the key exists.
  std::string text;
  // This read takes no lock; a replacement by rename leaves it seeing either the old file or the
  // new one whole.
  const int read_error = ReadWholeFile(path_, &text);
  if (read_error != 0 && read_error != ENOENT) return StoreResult::kKeyUnavailable;
  if (read_error == 0) {
    const RegDocument doc = ParseRegText(text);
    // Fast path: an existing key is answered without the lock, and with kDone even when the value
    // is absent.
    if (const RegKey* found = doc.FindKey(key)) {
      if (const RegValue* v = found->FindValue(name)) *value = *v;
      return StoreResult::kDone;
    }
  }

  // Opening the key creates it.
  const StoreResult result = Modify([&](RegDocument& doc) {
    if (const RegKey* found = doc.FindKey(key)) {
      if (const RegValue* v = found->FindValue(name)) *value = *v;
      return Change::kNone;
    }
    return doc.CreateKey(key) != nullptr ? Change::kWrite : Change::kNoKey;
  });
  // Any other outcome, kWriteRefused included, means the key could not be created, so it is
  // reported as unavailable.
  return result == StoreResult::kDone ? result : StoreResult::kKeyUnavailable;
}

namespace {

// Set's change of one value in its key; false when it changes nothing.
bool SetInKey(RegKey& key, bool key_existed, const RegValue& value) {
  // The value is looked up by its name; when none is found, it is appended at the end of the key.
  if (RegValue* existing = key.FindValue(value.name)) {
    // Rewriting the same value changes nothing; the drags store unchanged values often.
    if (existing->type == value.type && existing->data == value.data && key_existed) return false;
    existing->type = value.type;
    existing->data = value.data;
  } else {
    key.values.push_back(value);
  }
  return true;
}

}  // namespace

// A one-element span, so Set and SetValues share a single path through Modify.
StoreResult StoreFile::Set(std::string_view key_path, const RegValue& value) const {
  return SetValues(key_path, std::span<const RegValue>(&value, 1));
}

StoreResult StoreFile::SetValues(std::string_view key_path, std::span<const RegValue> values,
                                 std::size_t* refused) const {
  if (!WritableRegName(key_path)) return StoreResult::kKeyUnavailable;
  std::size_t writable = 0;
  while (writable < values.size() && WritableRegName(values[writable].name)) ++writable;
  // Set before the file is touched, and reset to 0 if the access fails, since then nothing was
  // stored.
  if (refused != nullptr) *refused = writable;
  const std::string key = FullKeyPath(key_path);
  StoreResult result = StoreResult::kDone;
  // With no writable value the store is not opened and the key is not created; an empty span
  // returns kDone.
  if (writable > 0) {
    result = Modify([&](RegDocument& doc) {
      const bool key_existed = doc.FindKey(key) != nullptr;
      RegKey* k = doc.CreateKey(key);
      if (k == nullptr) return Change::kNoKey;
      bool changed = false;
      // SetInKey is written before "|| changed" so that it runs for every value; the other order
      // would stop at the first change.
      for (std::size_t i = 0; i < writable; ++i) changed = SetInKey(*k, key_existed, values[i]) || changed;
      return changed ? Change::kWrite : Change::kNone;
    });
  }
  if (result != StoreResult::kDone) {
    if (refused != nullptr) *refused = 0;
    return result;
  }
  return writable < values.size() ? StoreResult::kWriteRefused : StoreResult::kDone;
}

// Like Query and Set, this creates a missing key, even when there is no value to delete.
StoreResult StoreFile::Delete(std::string_view key_path, std::string_view name, bool* deleted) const {
  *deleted = false;
  if (!WritableRegName(key_path)) return StoreResult::kKeyUnavailable;
  const std::string key = FullKeyPath(key_path);
  bool found_value = false;
  const StoreResult result = Modify([&](RegDocument& doc) {
    const bool key_existed = doc.FindKey(key) != nullptr;
    RegKey* k = doc.CreateKey(key);
    if (k == nullptr) return Change::kNoKey;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      // Names match regardless of ASCII case, and only the first matching value is erased.
      if (EqualIgnoringAsciiCase(it->name, name)) {
        k->values.erase(it);
        found_value = true;
        return Change::kWrite;
      }
    }
    // A key that did not exist before still has to be written, since opening it created it.
    return key_existed ? Change::kNone : Change::kWrite;
  });
  *deleted = found_value && result == StoreResult::kDone;
  return result;
}

}  // namespace plv
