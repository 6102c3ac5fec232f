#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plv {

// A frame package (".plv"): a 54-byte header followed by a ZIP archive whose every byte is
// shifted up by 77 (mod 256).
//
//   offset  0, 1 byte    44, the length of the text that follows
//   offset  1, 44 bytes  "{Pale-Lumen-Vista-Data-File-001-005-000-000}"
//   offset 45, 4 bytes   length of the whole file, header included, little-endian
//   offset 49, 4 bytes   not read
//   offset 53, 1 byte    usable flag: 0 means the package is refused
//   offset 54 ...        the scrambled archive
inline constexpr std::size_t kPackageHeaderSize = 54;
inline constexpr std::size_t kPackageSizeFieldOffset = 45;
inline constexpr std::size_t kPackageUsableFlagOffset = 53;
inline constexpr std::uint8_t kPackageScrambleShift = 77;

// The first 45 bytes of every package: the length byte and the 44 characters.
inline constexpr std::string_view kPackageSignature = "\x2C{Pale-Lumen-Vista-Data-File-001-005-000-000}";
static_assert(kPackageSignature.size() == 45);

// Entries above this uncompressed size are refused, whatever the archive declares.
inline constexpr std::uint64_t kMaxEntrySize = 256ull * 1024 * 1024;

// The password of every entry of every package (24 characters). It is part of the package format;
// the source holds it only in scrambled form.
std::string ArchivePassword();

}  // namespace plv
