/*
 * Thin libzip helpers: opening an archive read-only into an owning handle that discards it, and
 * finding an entry by name without regard to ASCII case.
 */
#include "frames/zip_archive.h"

#include "platform/ascii_case.h"

namespace plv {

TZipArchive OpenZipArchive(const std::string& archive_file) {
  int error = 0;
  // libzip's error code is dropped; callers only see a null handle.
  return TZipArchive(zip_open(archive_file.c_str(), ZIP_RDONLY, &error));
}

std::optional<zip_uint64_t> FindEntryIgnoringCase(zip_t* archive, const std::string& name) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // Raw names are the stored bytes without encoding conversion, compared ASCII-case-blind
    // against name.
    const char* entry_name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (entry_name != nullptr && EqualIgnoringAsciiCase(entry_name, name)) return static_cast<zip_uint64_t>(i);
  }
  return std::nullopt;
}

}  // namespace plv
