// plv check: what the program would make of package files.

#include <cstdio>
#include <filesystem>
#include <optional>

#include "bitmap_files.h"
#include "commands.h"
#include "frame_entries.h"
#include "frames/archive_entries.h"
#include "frames/package_format.h"
#include "frames/package_header.h"
#include "frames/unzip_to_image.h"
#include "temp_archive.h"

namespace plv::tool {

namespace {

namespace fs = std::filesystem;

// Any result other than pcUsable and pcRefused, including pcNotAPackage, is described as not a
// package.
const char* CheckText(std::uint8_t result) {
  switch (result) {
    case pcUsable:
      return "valid";
    case pcRefused:
      return "refused (usable flag 0: the program deletes it)";
    default:
      return "not a package (the program deletes it)";
  }
}

// Lists and extracts every entry; returns false when the package would not work in the program.
bool CheckEntries(const std::string& archive) {
  // Empty when the archive cannot be listed at all; no entry is then tried.
  const std::optional<std::vector<TArchiveEntry>> entries = ListArchiveEntries(archive);
  if (!entries) {
    std::printf("  the archive cannot be read\n");
    return false;
  }
  bool ok = true;
  // One stream is reused; each UnzipEntry refills it with the next entry's bytes.
  TMemoryStream stream;
  const std::string password = ArchivePassword();
  for (const TArchiveEntry& e : *entries) {
    std::printf("  %-10s %9ju bytes %9ju packed  %-9s", e.name.c_str(), static_cast<std::uintmax_t>(e.size),
                static_cast<std::uintmax_t>(e.compressed_size), EncryptionName(e.encryption).c_str());
    TUnzipFailure failure = TUnzipFailure::kNone;
    // A zero result means the entry failed, and failure then holds the reason.
    if (UnzipEntry(archive, e.name, password, stream, &failure) == 0) {
      std::printf("  cannot be extracted: %s\n", UnzipFailureText(failure));
      ok = false;
      continue;
    }
    // An entry that is not a BMP is only reported; it does not make the package fail.
    if (const std::optional<TBmpSize> size = BmpSize(stream.Bytes())) {
      std::printf("  %d x %d\n", size->width, size->height);
    } else {
      std::printf("  not a BMP file\n");
    }
  }
  // An entry that is there but cannot be extracted is named with its reason above.
  for (const char* part : kFrameParts) {
    // Every expected part is tried again by name, and only kEntryMissing counts here, since other
    // failures were already printed by the first loop. Only a missing "Fo" makes the check fail.
    TUnzipFailure failure = TUnzipFailure::kNone;
    if (UnzipEntry(archive, EntryName(part), password, stream, &failure) == 0 &&
        failure == TUnzipFailure::kEntryMissing) {
      std::printf("  missing: %s%s\n", EntryName(part).c_str(),
                  std::string(part) == "Fo" ? " (the window would show nothing)" : "");
      if (std::string(part) == "Fo") ok = false;
    }
  }
  return ok;
}

bool CheckFile(const std::string& file) {
  std::error_code error;
  // The error_code overload reports an unreadable file instead of throwing.
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) {
    std::printf("%s: %s\n", file.c_str(), error.message().c_str());
    return false;
  }
  // The folder scan hands the low 32 bits of the size over as a signed number.
  const auto listed_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
  const std::uint8_t result = CheckPackageHeader(file, listed_size);
  std::printf("%s: %s\n", file.c_str(), CheckText(result));
  // A refused package still has its entries listed, but the file then fails through the result
  // test below.
  if (result == pcNotAPackage) return false;
  const TTempArchive archive(file);
  // Both the entries and the header must be acceptable for the file to pass.
  return CheckEntries(archive.Path()) && result == pcUsable;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError(CommandNamed("check"), "name at least one file");
  bool all_ok = true;
  for (const std::string& file : args) {
    // All arguments are checked for options before any file is looked at, so a bad option produces
    // no partial output.
    if (!file.empty() && file[0] == '-') return UsageError(CommandNamed("check"), "unknown option " + file);
  }
  for (const std::string& file : args) {
    try {
      if (!CheckFile(file)) all_ok = false;
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", file.c_str(), e.what());
      all_ok = false;
    }
  }
  return all_ok ? kSuccess : kFailure;
}

}  // namespace plv::tool
