// Entry extraction from any archive file: the lookup, the size limits, both encryptions.

#include <cstdint>
#include <optional>

#include "frames/archive_entries.h"
#include "frames/package_format.h"
#include "frames/unzip_to_image.h"
#include "fuzz/fuzz_file.h"

// One fixed file path is reused for every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& archive = plv::fuzz::InputFile("plv-fuzz-archive");
  plv::fuzz::WriteInput(archive, data, size);
  // The result is ignored, but the stream position must be back at 0 afterwards.
  plv::UnzipToImage(archive, "Fo.bmp");
  if (plv::EntryStream().Position() != 0) __builtin_trap();
  const std::optional<std::vector<plv::TArchiveEntry>> entries = plv::ListArchiveEntries(archive);
  if (!entries) return 0;
  int tried = 0;
  for (const plv::TArchiveEntry& e : *entries) {
    // At most 8 entries are tried, which bounds the time spent on each input.
    if (++tried > 8) break;
    const std::size_t n = plv::UnzipEntry(archive, e.name, plv::ArchivePassword(), plv::EntryStream());
    // The returned count must equal the stream's size and never exceed kMaxEntrySize.
    if (n != plv::EntryStream().Size() || n > plv::kMaxEntrySize) __builtin_trap();
  }
  return 0;
}
