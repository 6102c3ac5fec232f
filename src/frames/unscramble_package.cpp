/*
 * Turns a frame package back into a plain ZIP archive. The header is read and its signature
 * checked, then the rest of the file is copied to the target with 77 subtracted from every byte.
 * UnscrambleToTempArchive picks the target name from the local time, in the package's folder,
 * through TempArchiveName.
 */
#include "frames/unscramble_package.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "frames/file_handle.h"
#include "frames/package_format.h"
#include "platform/path_delim.h"

namespace plv {

namespace {

constexpr std::size_t kBlockSize = 65536;

// read is checked first, so the zeroed bytes after a short read never count as a match.
bool HasSignature(const std::array<std::uint8_t, kPackageHeaderSize>& header, std::size_t read) {
  if (read < kPackageSignature.size()) return false;
  for (std::size_t i = 0; i < kPackageSignature.size(); ++i) {
    if (header[i] != static_cast<std::uint8_t>(kPackageSignature[i])) return false;
  }
  return true;
}

void CopyUnscrambled(TFileHandle& package, TFileHandle& target) {
  // One fixed block, reused: the package never sits in memory whole.
  std::vector<std::uint8_t> block(kBlockSize);
  for (;;) {
    const std::size_t n = package.Read(block.data(), block.size());
    if (n == 0) break;
    // Subtracting in uint8 undoes the writer's shift mod 256: a stored 21 gives back 200.
    for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<std::uint8_t>(block[i] - kPackageScrambleShift);
    target.Write(block.data(), n);
  }
}

// Keeps the trailing delimiter so the result can be prefixed directly. A name without a folder
// gives empty text.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathDelimiters);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool UnscramblePackage(const std::string& package_file, const std::string& target_file) {
  TFileHandle package = TFileHandle::OpenForReading(package_file);
  std::array<std::uint8_t, kPackageHeaderSize> header{};
  // A file shorter than the header has no archive and no usable flag: not a package.
  const std::size_t read = package.Read(header.data(), header.size());
  if (read < kPackageHeaderSize || !HasSignature(header, read)) {
    package.Close();
    return false;
  }

  TFileHandle target = TFileHandle::Create(target_file);
  try {
    CopyUnscrambled(package, target);
    target.Close();
  } catch (...) {
    // Leave no half-written archive behind; the caller never learns its name.
    target.CloseQuietly();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(target_file, ignored)) std::filesystem::remove(target_file, ignored);
    throw;
  }
  package.Close();
  return true;
}

std::string TempArchiveName(const std::string& package_file, std::chrono::system_clock::time_point now) {
  const auto since_epoch = now.time_since_epoch();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Keeps only the milliseconds within the second. The value is negative only before the epoch,
  // and such a value is written as 000.
  const long long milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char digits[32];
  // Fifteen digits: two each for year, month, day, hour, minute and second, then three for
  // milliseconds. Two calls in the same millisecond give the same name.
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d%03lld", local.tm_year % 100, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds < 0 ? 0 : milliseconds);
  return FolderPart(package_file) + digits + ".tmp";
}

std::string UnscrambleToTempArchive(const std::string& package_file) {
  const std::string name = TempArchiveName(package_file, std::chrono::system_clock::now());
  return UnscramblePackage(package_file, name) ? name : std::string();
}

}  // namespace plv
