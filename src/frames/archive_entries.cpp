/*
 * Reads an archive's central directory through libzip into plain entries and names libzip's
 * encryption codes for display; a failure to open the archive or to stat any entry discards the
 * whole list.
 */
#include "frames/archive_entries.h"

#include "frames/zip_archive.h"

namespace plv {

std::optional<std::vector<TArchiveEntry>> ListArchiveEntries(const std::string& archive_file) {
  TZipArchive archive = OpenZipArchive(archive_file);
  if (!archive) return std::nullopt;
  std::vector<TArchiveEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // ZIP_FL_ENC_RAW keeps names as their stored bytes; fields that libzip marks invalid stay at
    // the entry's defaults.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0) return std::nullopt;
    TArchiveEntry entry;
    if (stat.valid & ZIP_STAT_NAME) entry.name = stat.name;
    if (stat.valid & ZIP_STAT_SIZE) entry.size = stat.size;
    if (stat.valid & ZIP_STAT_COMP_SIZE) entry.compressed_size = stat.comp_size;
    if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) entry.encryption = stat.encryption_method;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string EncryptionName(std::uint16_t encryption) {
  switch (encryption) {
    case ZIP_EM_NONE:
      return "none";
    case ZIP_EM_TRAD_PKWARE:
      return "ZipCrypto";
    case ZIP_EM_AES_128:
      return "AES-128";
    case ZIP_EM_AES_192:
      return "AES-192";
    case ZIP_EM_AES_256:
      return "AES-256";
    default:
      // A code with no case, for example 7, gives "method 7".
      return "method " + std::to_string(encryption);
  }
}

}  // namespace plv
