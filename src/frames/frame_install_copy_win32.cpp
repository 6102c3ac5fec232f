// Installing a package file on Windows: the copy is open without sharing while it is written, so
// no other process can open or delete it, and the open copy is renamed over the target. A copy
// that deletes is held by nobody: a killed install's leftover.
#include <windows.h>

#include <random>
#include <vector>

#include "frames/frame_install.h"
#include "platform/file_ops.h"
#include "platform/path_delim.h"
#include "platform/wide_text.h"

namespace plv {

namespace {

class THandle {
 public:
  explicit THandle(HANDLE handle) : handle_(handle) {}
  ~THandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A new copy file in folder, open for writing and renaming and shared with nobody.
HANDLE CreateHeldCopy(const std::string& folder) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = folder + std::string(kInstallCopyPrefix);
    for (std::size_t i = 0; i < kInstallCopyUniqueLength; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const HANDLE handle = CreateFileW(Widen(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

bool CopyInto(const std::string& source, HANDLE out) {
  const THandle in(CreateFileW(Widen(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) return false;
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
    if (read == 0) return true;
    DWORD written = 0;
    if (!WriteFile(out, buffer.data(), read, &written, nullptr) || written != read) return false;
  }
}

// Renames the open file over target, still held.
bool RenameOpenFile(HANDLE file, const std::string& target) {
  const std::wstring wide = Widen(target);
  std::vector<BYTE> block(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  std::copy(wide.begin(), wide.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(block.size())) != 0;
}

void DeleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

bool InstallFramePackage(const std::string& source, const std::string& target) {
  const std::string folder = FolderOf(target) + PathDelim;
  if (MakeFolders(folder) != 0 || !IsRegularFile(source)) return false;
  RemoveStaleInstallCopies(folder);
  const THandle copy(CreateHeldCopy(folder));
  if (!copy) return false;
  if (!CopyInto(source, copy.get()) || !RenameOpenFile(copy.get(), target)) {
    DeleteOpenFile(copy.get());
    return false;
  }
  return true;  // closing the copy lets others open the installed package
}

void RemoveStaleInstallCopies(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Widen(folder + std::string(kInstallCopyPrefix) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> stale;
  do {
    const std::string name = Narrow(found.cFileName);
    if (IsInstallCopyName(name) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) stale.push_back(folder + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // An install in progress holds its copy unshared: deleting that one fails.
  for (const std::string& path : stale) DeleteFileW(Widen(path).c_str());
}

}  // namespace plv
