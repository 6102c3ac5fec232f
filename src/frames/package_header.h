#pragma once

#include <cstdint>
#include <string>

namespace plv {

// Results of CheckPackageHeader.
enum TPackageCheck : std::uint8_t {
  pcNotAPackage = 0,  // nothing read, wrong signature, size field differs, or shorter than a header
  pcUsable = 2,       // valid and usable
  pcRefused = 3,      // valid, but its usable flag is 0
};

// Checks the 54-byte header of a frame package. FileSize is the file's size as a folder listing
// gives it (the low 32 bits, as a signed number). Input/output errors raise plv::Error.
std::uint8_t CheckPackageHeader(const std::string& package_file, std::int32_t file_size);

}  // namespace plv
