#pragma once

#include <string>

namespace plv::tool {

// A package's archive unscrambled into a file of the system's temporary folder, deleted with the
// object. The tool never writes beside the package, which may lie in a read-only folder.
class TTempArchive {
 public:
  // Raises plv::Error for input/output errors; Ok() is false when the file has no package signature.
  explicit TTempArchive(const std::string& package_file);
  ~TTempArchive();
  TTempArchive(const TTempArchive&) = delete;
  TTempArchive& operator=(const TTempArchive&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace plv::tool
