#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace plv {

// Small file operations with errno results (0 on success), for the store and the autostart entries.

// Reads a whole file into *out; *mode (when given) receives its access rights.
int ReadWholeFile(const std::string& path, std::string* out, mode_t* mode = nullptr);

// Creates a folder and every missing folder above it.
int MakeFolders(const std::string& path, mode_t mode = 0700);

// Replaces the file at path by bytes so that a crash at any moment leaves either the old or the
// new file: the bytes go to temp_path (beside path, in the same folder), then temp_path is renamed
// over path. With sync the bytes reach the disk before the rename. A path that names a device or
// a pipe is written in place instead.
int ReplaceFile(const std::string& path, const std::string& temp_path, std::string_view bytes, mode_t mode, bool sync);

// Writes bytes to a new file; fails with EEXIST when the path exists.
int WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode);

// Renames a file, replacing a file of the new name (as rename does on Linux; Windows' own rename
// refuses to).
int RenameFile(const std::string& from, const std::string& to);

// Whether path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);

// The folder part of a path, without the last "/": "/a/b" gives "/a", "/a" gives "/".
std::string FolderOf(const std::string& path);

}  // namespace plv
