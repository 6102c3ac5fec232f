/*
 * Classifies a file by its first 54 bytes. The file is opened, read once and closed before any
 * check. The signature must match exactly, and the stored size must equal the size the caller
 * passes in. Only then does the usable flag choose between usable and refused.
 */
#include "frames/package_header.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frames/file_handle.h"
#include "frames/package_format.h"

namespace plv {

namespace {

// Puts bytes[0] in the lowest position, so 2C 01 00 00 gives 300.
std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::uint8_t CheckPackageHeader(const std::string& package_file, std::int32_t file_size) {
  std::array<std::uint8_t, kPackageHeaderSize> header{};
  TFileHandle file = TFileHandle::OpenForReading(package_file);
  const std::size_t read = file.Read(header.data(), header.size());
  file.Close();

  if (read == 0) return pcNotAPackage;
  // A file shorter than a header has no usable flag: however its first bytes look, it is no package.
  if (read < kPackageHeaderSize) return pcNotAPackage;
  if (!std::equal(kPackageSignature.begin(), kPackageSignature.end(), header.begin(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return pcNotAPackage;
  }
  // A negative size matches no stored value, so it is refused before the cast.
  if (file_size < 0 || ReadLittleEndian32(&header[kPackageSizeFieldOffset]) != static_cast<std::uint32_t>(file_size)) {
    return pcNotAPackage;
  }
  return header[kPackageUsableFlagOffset] != 0 ? pcUsable : pcRefused;
}

}  // namespace plv
