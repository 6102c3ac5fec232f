/*
 * Tests CheckPackageHeader, which compares a package file's signature, size field and usable flag
 * against the file and a listed size. It returns 2 for a usable package, 3 for a refused one and 0
 * for anything that is no package. MakePackage builds each input, and one table of cases runs
 * through a single temporary file. A missing file raises an error instead of returning 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "frames/package_header.h"
#include "frames/test_files.h"
#include "platform/error.h"
#include "support/package_bytes.h"

namespace plv {
namespace {

using test::Bytes;

// A header with the signature, the given size field and usable flag, followed by payload bytes.
Bytes MakePackage(std::size_t payload, std::uint8_t usable, int size_field_delta = 0) {
  // The size field counts the whole file, header included, so a delta of +1 or -1 makes it
  // disagree with the real length by exactly one byte.
  Bytes bytes = test::PackageHeader(static_cast<std::uint32_t>(test::kHeaderBytes + payload + size_field_delta), usable);
  // Only the bytes past the header are filled, with 0x5A.
  bytes.resize(test::kHeaderBytes + payload, 0x5A);
  return bytes;
}

TEST(CheckPackageHeader, TableOfFiles) {
  Bytes wrong_length_byte = MakePackage(10, 1);
  // Byte 0 holds the signature's length byte; changing it alone must turn the file into no
  // package.
  wrong_length_byte[0] = 43;
  Bytes wrong_character = MakePackage(10, 1);
  // Byte 44 lies inside the signature text, so one wrong character is enough.
  wrong_character[44] = ']';
  Bytes short_with_signature = MakePackage(0, 1);
  short_with_signature.resize(50);
  // Byte 45 is the low byte of the size field, so the field reads 50 and matches the cut file;
  // only the missing header bytes can reject it.
  short_with_signature[45] = 50;

  struct Case {
    const char* name;
    Bytes bytes;
    int size_adjust;  // added to the real size when passing FileSize
    int want;
  } cases[] = {
      {"usable", MakePackage(100, 1), 0, 2},
      {"any non-zero flag is usable", MakePackage(100, 0x80), 0, 2},
      {"refused", MakePackage(100, 0), 0, 3},
      {"exactly a header", MakePackage(0, 1), 0, 2},
      {"size field one more than the file", MakePackage(100, 1, +1), 0, 0},
      {"size field one less than the file", MakePackage(100, 1, -1), 0, 0},
      {"listed size differs from the field", MakePackage(100, 1), 1, 0},
      {"empty file", Bytes{}, 0, 0},
      {"wrong length byte", wrong_length_byte, 0, 0},
      {"wrong signature character", wrong_character, 0, 0},
      {"shorter than a header, signature and size right", short_with_signature, 0, 0},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    // Every case reuses one path, and WriteFile truncates, so no earlier case's bytes remain.
    const std::string path = dir.File("p.plv");
    test::WriteFile(path, c.bytes);
    // A size_adjust of 1 keeps the file and its size field in agreement, but makes the listed size
    // differ from both.
    const auto size = static_cast<std::int32_t>(c.bytes.size()) + c.size_adjust;
    EXPECT_EQ(CheckPackageHeader(path, size), c.want) << c.name;
  }
}

TEST(CheckPackageHeader, NegativeFileSizeIsNoPackage) {
  test::TempDir dir;
  // The size field 0xFFFFFFFF matches the listed size -1 bit for bit, but a negative size never passes.
  Bytes bytes = MakePackage(10, 1);
  // Bytes 45 to 48 are the four bytes of the size field.
  for (int b = 45; b < 49; ++b) bytes[b] = 0xFF;
  test::WriteFile(dir.File("p.plv"), bytes);
  EXPECT_EQ(CheckPackageHeader(dir.File("p.plv"), -1), 0);
}

TEST(CheckPackageHeader, MissingFileRaisesFileNotFound) {
  test::TempDir dir;
  try {
    // A missing file must throw, not return 0 like a non-package.
    CheckPackageHeader(dir.File("absent.plv"), 100);
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
}

}  // namespace
}  // namespace plv
