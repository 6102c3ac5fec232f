#include "frames/unzip_to_image.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include <zlib.h>

#include "frames/package_format.h"
#include "frames/winzip_aes.h"
#include "frames/zip_archive.h"

namespace plv {

namespace {

struct TZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileClose>;

constexpr std::size_t kChunkSize = 65536;
// Memory is reserved up front only up to this size; larger entries grow as their data arrives, so
// a header that lies about the size costs little more memory than the data really holds.
constexpr std::size_t kMaxReserve = 16u * 1024 * 1024;

// Appends to out what is read, failing as soon as it would pass the declared size.
bool AppendBounded(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t count,
                   std::uint64_t declared_size) {
  if (out.size() + static_cast<std::uint64_t>(count) > declared_size) return false;
  out.insert(out.end(), data, data + count);
  return true;
}

// What a libzip error means for the entry.
TUnzipFailure FailureOf(const zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
      return TUnzipFailure::kWrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      return TUnzipFailure::kUnsupportedMethod;
    case ZIP_ER_MEMORY:
      return TUnzipFailure::kOutOfMemory;
    default:
      return TUnzipFailure::kDamagedData;
  }
}

// Whether the CRC check that libzip makes at the end of the data means anything.
enum class TCrc { kChecked, kMeaningless };

// Reads the whole entry as libzip delivers it; it fails unless that is exactly the declared size
// and the archive's own checks pass (CRC, and the authentication code of AES entries), which
// libzip makes when the data is read to its end.
TUnzipFailure ReadExactly(zip_file_t* file, std::uint64_t declared_size, std::vector<std::uint8_t>& out,
                          TCrc crc = TCrc::kChecked) {
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared_size, kMaxReserve)));
  std::vector<std::uint8_t> chunk(kChunkSize);
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
    if (n < 0) {
      const zip_error_t* error = zip_file_get_error(file);
      const bool meaningless_crc = crc == TCrc::kMeaningless && zip_error_code_zip(error) == ZIP_ER_CRC;
      if (meaningless_crc) return out.size() == declared_size ? TUnzipFailure::kNone : TUnzipFailure::kDamagedData;
      return FailureOf(error);
    }
    if (n == 0) break;
    if (!AppendBounded(out, chunk.data(), static_cast<std::size_t>(n), declared_size)) return TUnzipFailure::kDamagedData;
  }
  return out.size() == declared_size ? TUnzipFailure::kNone : TUnzipFailure::kDamagedData;
}

struct TInflateEnd {
  void operator()(z_stream* z) const { inflateEnd(z); }
};

// Inflates raw deflate data held in memory to exactly declared_size bytes.
bool InflateExactly(std::span<const std::uint8_t> input, std::uint64_t declared_size, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::unique_ptr<z_stream, TInflateEnd> guard(&z);
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared_size, kMaxReserve)));
  std::vector<std::uint8_t> output(kChunkSize);
  std::size_t consumed = 0;
  for (;;) {
    // zlib counts in 32 bits: hand the input over in slices.
    if (z.avail_in == 0 && consumed < input.size()) {
      const std::size_t slice = std::min<std::size_t>(input.size() - consumed, 1u << 30);
      z.next_in = const_cast<std::uint8_t*>(input.data() + consumed);
      z.avail_in = static_cast<uInt>(slice);
      consumed += slice;
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) return false;  // damaged, or the input ended early
    if (!AppendBounded(out, output.data(), output.size() - z.avail_out, declared_size)) return false;
    if (result == Z_STREAM_END) return out.size() == declared_size;
  }
}

bool IsAes(const zip_stat_t& stat) {
  return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
         (stat.encryption_method == ZIP_EM_AES_128 || stat.encryption_method == ZIP_EM_AES_192 ||
          stat.encryption_method == ZIP_EM_AES_256);
}

int AesKeyBits(std::uint16_t encryption_method) {
  return encryption_method == ZIP_EM_AES_128 ? 128 : encryption_method == ZIP_EM_AES_192 ? 192 : 256;
}

// 7-Zip writes AES entries as "AE-2": no CRC (the field is 0), integrity from the authentication
// code alone. libzip 1.7 takes that 0 for a real CRC on entries of 20 bytes and more and fails
// every such entry. Those entries are read raw and decrypted, checked and expanded here.
bool IsAesWithoutCrc(const zip_stat_t& stat) {
  return IsAes(stat) && (stat.valid & ZIP_STAT_CRC) != 0 && stat.crc == 0;
}

TUnzipFailure ReadAesWithoutCrc(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                const std::string& password, std::vector<std::uint8_t>& out) {
  // Salt, verifier and authentication code add at most 28 bytes; deflate adds a little per block.
  constexpr std::uint64_t kMaxRawSize = kMaxEntrySize + kMaxEntrySize / 256 + 1024;
  if ((stat.valid & ZIP_STAT_COMP_METHOD) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
    return TUnzipFailure::kDamagedData;
  }
  if (stat.comp_size > kMaxRawSize) return TUnzipFailure::kTooLarge;
  // The raw bytes: libzip checks the CRC field against them too when the entry is stored, which
  // means nothing here and fails once all bytes are in; the authentication code stands for it.
  TZipFile file(zip_fopen_index(archive, index, ZIP_FL_ENCRYPTED));
  if (!file) return FailureOf(zip_get_error(archive));
  std::vector<std::uint8_t> raw;
  if (const TUnzipFailure failure = ReadExactly(file.get(), stat.comp_size, raw, TCrc::kMeaningless);
      failure != TUnzipFailure::kNone) {
    return failure;
  }
  TUnzipFailure failure = TUnzipFailure::kNone;
  std::optional<std::vector<std::uint8_t>> plain =
      DecryptWinZipAes(raw, AesKeyBits(stat.encryption_method), password, &failure);
  if (!plain) return failure;
  switch (stat.comp_method) {
    case ZIP_CM_STORE:
      if (plain->size() != stat.size) return TUnzipFailure::kDamagedData;
      out = std::move(*plain);
      return TUnzipFailure::kNone;
    case ZIP_CM_DEFLATE:
      return InflateExactly(*plain, stat.size, out) ? TUnzipFailure::kNone : TUnzipFailure::kDamagedData;
    default:
      return TUnzipFailure::kUnsupportedMethod;
  }
}

// Methods libzip cannot read are refused before it tries: its failed opens of such entries leak.
bool MethodsSupported(const zip_stat_t& stat) {
  const bool compression = (stat.valid & ZIP_STAT_COMP_METHOD) == 0 ||
                           zip_compression_method_supported(static_cast<zip_int32_t>(stat.comp_method), 0) != 0;
  const bool encryption = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) == 0 ||
                          zip_encryption_method_supported(stat.encryption_method, 0) != 0;
  return compression && encryption;
}

TUnzipFailure ReadEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& password,
                        std::vector<std::uint8_t>& out) {
  if (!MethodsSupported(stat)) return TUnzipFailure::kUnsupportedMethod;
  if (IsAesWithoutCrc(stat)) return ReadAesWithoutCrc(archive, index, stat, password, out);
  TZipFile file(zip_fopen_index_encrypted(archive, index, 0, password.c_str()));
  if (!file) return FailureOf(zip_get_error(archive));
  return ReadExactly(file.get(), stat.size, out);
}

}  // namespace

TMemoryStream& EntryStream() {
  static TMemoryStream stream;
  return stream;
}

std::size_t UnzipEntry(const std::string& archive_file, const std::string& entry_name, const std::string& password,
                       TMemoryStream& stream, TUnzipFailure* failure) {
  const auto fail = [failure](TUnzipFailure why) -> std::size_t {
    if (failure != nullptr) *failure = why;
    return 0;
  };
  stream.Clear();
  TZipArchive archive = OpenZipArchive(archive_file);
  if (!archive) return fail(TUnzipFailure::kArchiveUnreadable);
  const std::optional<zip_uint64_t> index = FindEntryIgnoringCase(archive.get(), entry_name);
  if (!index) return fail(TUnzipFailure::kEntryMissing);

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive.get(), *index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return fail(TUnzipFailure::kDamagedData);
  }
  if (stat.size == 0) return fail(TUnzipFailure::kEmptyEntry);
  if (stat.size > kMaxEntrySize) return fail(TUnzipFailure::kTooLarge);

  std::vector<std::uint8_t> bytes;
  try {
    if (const TUnzipFailure why = ReadEntry(archive.get(), *index, stat, password, bytes); why != TUnzipFailure::kNone) {
      return fail(why);
    }
  } catch (const std::bad_alloc&) {
    return fail(TUnzipFailure::kOutOfMemory);
  }

  stream = TMemoryStream(std::move(bytes));
  if (failure != nullptr) *failure = TUnzipFailure::kNone;
  return stream.Size();
}

int UnzipToImage(const std::string& archive_file, const std::string& entry_name) {
  return static_cast<int>(UnzipEntry(archive_file, entry_name, ArchivePassword(), EntryStream()));
}

}  // namespace plv
