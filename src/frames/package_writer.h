#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plv {

// One file to store in a package: its entry name and its bytes.
struct TPackageEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// A ZIP archive, in memory, of the entries in the given order, deflated and encrypted with AES-256
// under the given password. Raises plv::Error when libzip refuses.
std::vector<std::uint8_t> BuildPackageArchive(const std::vector<TPackageEntry>& entries, const std::string& password);

// Writes a package file: the 54-byte header (signature, final size, the usable flag as given) and
// the archive with every byte shifted up by 77. The file is written beside its final name and
// renamed into place, so a failure leaves no half-written package. Raises plv::Error.
void WritePackageFile(const std::string& package_file, std::span<const std::uint8_t> archive, bool usable = true);

// Both of the above with the archive password: what a frame author's tool writes.
void WritePackage(const std::string& package_file, const std::vector<TPackageEntry>& entries);

}  // namespace plv
