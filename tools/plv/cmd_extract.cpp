// plv extract: writes the entries of a package out as files.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "commands.h"
#include "frames/archive_entries.h"
#include "frames/package_format.h"
#include "frames/package_header.h"
#include "frames/unzip_to_image.h"
#include "platform/ascii_case.h"
#include "temp_archive.h"

namespace plv::tool {

namespace {

namespace fs = std::filesystem;

void Warn(const std::string& message) { std::fprintf(stderr, "plv extract: warning: %s\n", message.c_str()); }

// Only plain file names are written: nothing of an archive may land outside the target folder.
bool IsPlainFileName(const std::string& name) {
  // Rejects empty names, "." and "..", any path separator such as "../x" or "a\b", and embedded
  // NUL bytes.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args) {
  const Command& self = CommandNamed("extract");
  std::vector<std::string> positional;
  bool force = false;
  for (const std::string& a : args) {
    if (a == "-f" || a == "--force") {
      force = true;
    } else if (!a.empty() && a[0] == '-') {
      return UsageError(self, "unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return UsageError(self, "name one package and one folder");
  const std::string& package = positional[0];
  const fs::path folder = positional[1];

  if (!fs::is_regular_file(package)) return Fail(package + ": no such file");
  // Truncated to 32 signed bits, the same way the folder scan hands sizes to the header check.
  const auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(fs::file_size(package)));
  const std::uint8_t check = CheckPackageHeader(package, size);
  const TTempArchive archive(package);
  // Only the archive decides whether extraction goes ahead; the header results below are warnings,
  // so a package the program would reject can still be unpacked.
  if (!archive.Ok()) return Fail(package + ": not a frame package");
  if (check == pcNotAPackage) Warn(package + ": the size field is wrong; the program would delete this package");
  if (check == pcRefused) Warn(package + ": the usable flag is 0; the program would refuse this package");

  const auto entries = ListArchiveEntries(archive.Path());
  if (!entries) return Fail(package + ": the archive inside cannot be read");
  // The folder is created only after the archive has been listed successfully.
  fs::create_directories(folder);

  int failures = 0;
  std::set<std::string> seen;
  TMemoryStream stream;
  const std::string password = ArchivePassword();
  for (const TArchiveEntry& e : *entries) {
    if (!IsPlainFileName(e.name)) {
      Warn("entry \"" + e.name + "\" skipped: only plain file names are written");
      ++failures;
      continue;
    }
    // The program finds entries by name ignoring case, so a second such name is never used.
    if (!seen.insert(AsciiLowerCase(e.name)).second) {
      Warn("entry \"" + e.name + "\" skipped: an earlier entry has the same name");
      continue;
    }
    const fs::path target = folder / e.name;
    // Without --force an existing file is left untouched and the entry counts as failed.
    if (fs::exists(target) && !force) {
      Warn(target.string() + " exists; use --force to replace it");
      ++failures;
      continue;
    }
    if (UnzipEntry(archive.Path(), e.name, password, stream) == 0) {
      Warn("entry \"" + e.name + "\" cannot be extracted");
      ++failures;
      continue;
    }
    // Truncation means --force replaces the old file completely.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<std::streamsize>(stream.Size()));
    out.close();
    // A write failure ends the command at once, unlike entry problems, which are counted and
    // skipped.
    if (!out) return Fail(target.string() + ": cannot be written");
    std::printf("%s\n", target.string().c_str());
  }
  return failures == 0 ? kSuccess : kFailure;
}

}  // namespace plv::tool
