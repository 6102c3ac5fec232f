#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plv {

// The installed frames: the usable frame packages in the Frames folder.
//
// Scans the folder once: every entry whose name ends in ".plv" (letter case ignored) and that is
// a regular file is checked with CheckPackageHeader. Hidden entries (names starting with "."),
// folders and other special files are skipped and left alone. A file that is not a package is
// deleted without a word; a refused package is deleted too, and on_first_refusal is called with
// the file name of the first refused one of the scan, before the scan goes on. A file that cannot
// be deleted stays. Copies that a killed install left behind are deleted first
// (RemoveStaleInstallCopies). Returns the usable packages' file names sorted by the user's locale without
// regard to letter case (names that compare equal keep the order of the folder listing). A
// missing folder lists nothing; input/output errors while checking raise plv::Error and end the
// scan.
std::vector<std::string> ScanFramesFolder(const std::string& frames_folder,
                                          const std::function<void(const std::string& file_name)>& on_first_refusal);

// The path of the package file_name in frames_folder (which ends in "/"), found without regard to
// letter case as the name it is listed under leads back to it: the exact name when that file
// exists, otherwise the first file of the listing whose name is equal ignoring case. Empty when
// there is no such regular file.
std::string FindFramePackage(const std::string& frames_folder, const std::string& file_name);

}  // namespace plv
