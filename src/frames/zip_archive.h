#pragma once

#include <zip.h>

#include <memory>
#include <optional>
#include <string>

namespace plv {

// An archive opened read-only through libzip; closed (discarded) with the handle.
struct TZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipDiscard>;

// Opens an archive file for reading; nullptr when it is missing or not a readable ZIP archive.
TZipArchive OpenZipArchive(const std::string& archive_file);

// The index of the first entry whose whole name equals name, ignoring the case of ASCII letters.
std::optional<zip_uint64_t> FindEntryIgnoringCase(zip_t* archive, const std::string& name);

}  // namespace plv
