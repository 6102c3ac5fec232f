#include "frames/unzip_to_image.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "frames/package_format.h"
#include "frames/zip_archive.h"

namespace plv {

namespace {

struct TZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileClose>;

constexpr std::size_t kChunkSize = 65536;
// Memory is reserved up front only up to this size; larger entries grow as their data arrives, so
// a header that lies about the size costs no more memory than the data really holds.
constexpr std::size_t kMaxReserve = 16u * 1024 * 1024;

// Reads the whole entry; false unless it inflates to exactly its declared size and passes the
// archive's own checks (CRC, and the authentication code of AES entries), which libzip makes when
// the data is read to its end.
bool ReadExactly(zip_file_t* file, std::uint64_t declared_size, std::vector<std::uint8_t>& out) {
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared_size, kMaxReserve)));
  std::vector<std::uint8_t> chunk(kChunkSize);
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
    if (n < 0) return false;
    if (n == 0) break;
    if (out.size() + static_cast<std::uint64_t>(n) > declared_size) return false;
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
  return out.size() == declared_size;
}

}  // namespace

TMemoryStream& EntryStream() {
  static TMemoryStream stream;
  return stream;
}

std::size_t UnzipEntry(const std::string& archive_file, const std::string& entry_name, const std::string& password,
                       TMemoryStream& stream) {
  stream.Clear();
  TZipArchive archive = OpenZipArchive(archive_file);
  if (!archive) return 0;
  const std::optional<zip_uint64_t> index = FindEntryIgnoringCase(archive.get(), entry_name);
  if (!index) return 0;

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive.get(), *index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return 0;
  if (stat.size == 0 || stat.size > kMaxEntrySize) return 0;

  TZipFile file(zip_fopen_index_encrypted(archive.get(), *index, 0, password.c_str()));
  if (!file) return 0;
  std::vector<std::uint8_t> bytes;
  try {
    if (!ReadExactly(file.get(), stat.size, bytes)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }

  stream = TMemoryStream(std::move(bytes));
  return stream.Size();
}

int UnzipToImage(const std::string& archive_file, const std::string& entry_name) {
  return static_cast<int>(UnzipEntry(archive_file, entry_name, ArchivePassword(), EntryStream()));
}

}  // namespace plv
