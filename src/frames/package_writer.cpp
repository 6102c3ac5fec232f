/*
 * Builds frame package files. BuildPackageArchive writes the entries into an in-memory ZIP archive
 * through libzip, each deflated at level 9 and encrypted with AES-256, then reads the finished
 * archive back as bytes. WritePackageFile puts the 54-byte header in front, writes the archive
 * scrambled into a ".part" file and renames that file over the package name. WritePackage chains
 * the two with the archive password. libzip failures become plv::Error carrying libzip's message.
 */
#include "frames/package_writer.h"

#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#include "frames/file_handle.h"
#include "frames/package_format.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/io_error.h"

namespace plv {

namespace {

// Owns a zip_error_t for the calls that report through one before any archive exists, and releases
// it on every exit, a throw included.
struct TZipErrorText {
  zip_error_t error;
  TZipErrorText() { zip_error_init(&error); }
  ~TZipErrorText() { zip_error_fini(&error); }
};

struct TSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TZipSource = std::unique_ptr<zip_source_t, TSourceFree>;

[[noreturn]] void RaiseArchiveError(const std::string& what, zip_error_t* error) {
  throw Error("Cannot build the archive (" + what + "): " + zip_error_strerror(error));
}

// Opens the buffer source again after zip_close has filled it and copies it out chunk by chunk.
// The source is closed before a read error is raised.
std::vector<std::uint8_t> ReadWholeSource(zip_source_t* source) {
  if (zip_source_open(source) != 0) RaiseArchiveError("reading it back", zip_source_error(source));
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk;
  for (;;) {
    const zip_int64_t n = zip_source_read(source, chunk.data(), chunk.size());
    if (n < 0) {
      zip_source_close(source);
      RaiseArchiveError("reading it back", zip_source_error(source));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  zip_source_close(source);
  return bytes;
}

void AddEntry(zip_t* archive, const TPackageEntry& entry, const std::string& password) {
  // With a free flag of 0, libzip reads entry.bytes in place when the archive is closed, so the
  // entries must outlive zip_close in BuildPackageArchive.
  zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
  if (data == nullptr) RaiseArchiveError(entry.name, zip_get_error(archive));
  const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The source is freed here because zip_file_add failed; after a successful add, the archive
    // owns it.
    zip_source_free(data);
    RaiseArchiveError(entry.name, zip_get_error(archive));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) != 0 ||
      zip_file_set_encryption(archive, i, ZIP_EM_AES_256, password.c_str()) != 0) {
    RaiseArchiveError(entry.name, zip_get_error(archive));
  }
}

std::array<std::uint8_t, kPackageHeaderSize> MakeHeader(std::uint32_t file_size, bool usable) {
  std::array<std::uint8_t, kPackageHeaderSize> header{};
  for (std::size_t i = 0; i < kPackageSignature.size(); ++i) header[i] = static_cast<std::uint8_t>(kPackageSignature[i]);
  // Little-endian: a size of 300 is written as 2C 01 00 00 at offsets 45 to 48.
  for (int b = 0; b < 4; ++b) header[kPackageSizeFieldOffset + b] = static_cast<std::uint8_t>(file_size >> (8 * b));
  header[kPackageUsableFlagOffset] = usable ? 1 : 0;
  return header;
}

}  // namespace

std::vector<std::uint8_t> BuildPackageArchive(const std::vector<TPackageEntry>& entries, const std::string& password) {
  TZipErrorText error;
  TZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error.error));
  if (!buffer) RaiseArchiveError("memory", &error.error);
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error.error);
  if (archive == nullptr) RaiseArchiveError("memory", &error.error);
  // The archive takes a reference to the buffer; keep ours to read the result after closing.
  zip_source_keep(buffer.get());
  try {
    for (const TPackageEntry& entry : entries) AddEntry(archive, entry, password);
  } catch (...) {
    // Discarding writes nothing, so the archive is dropped whole when any entry fails.
    zip_discard(archive);
    throw;
  }
  if (zip_close(archive) != 0) {
    const std::string text = zip_strerror(archive);
    zip_discard(archive);
    throw Error("Cannot build the archive: " + text);
  }
  return ReadWholeSource(buffer.get());
}

void WritePackageFile(const std::string& package_file, std::span<const std::uint8_t> archive, bool usable) {
  // Checked before the header is added, so the sum cannot wrap the 32-bit size field.
  if (archive.size() > std::numeric_limits<std::uint32_t>::max() - kPackageHeaderSize) {
    throw Error("The archive is too large for a frame package");
  }
  const auto file_size = static_cast<std::uint32_t>(kPackageHeaderSize + archive.size());
  const std::string partial = package_file + ".part";
  try {
    TFileHandle file = TFileHandle::Create(partial);
    const auto header = MakeHeader(file_size, usable);
    file.Write(header.data(), header.size());
    std::array<std::uint8_t, 65536> block;
    for (std::size_t done = 0; done < archive.size();) {
      const std::size_t n = std::min(block.size(), archive.size() - done);
      // Adding 77 to a uint8 wraps mod 256: byte 200 is stored as 21.
      for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<std::uint8_t>(archive[done + i] + kPackageScrambleShift);
      file.Write(block.data(), n);
      done += n;
    }
    file.Close();
    // The rename is the last step, so only a fully written and closed file takes the package's
    // name.
    if (const int error = RenameFile(partial, package_file)) RaiseIoErrorFromErrno(error);
  } catch (...) {
    ::unlink(partial.c_str());
    throw;
  }
}

void WritePackage(const std::string& package_file, const std::vector<TPackageEntry>& entries) {
  const std::vector<std::uint8_t> archive = BuildPackageArchive(entries, ArchivePassword());
  WritePackageFile(package_file, archive);
}

}  // namespace plv
