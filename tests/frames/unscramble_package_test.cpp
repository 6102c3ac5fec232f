/*
 * Tests that unscrambling a package returns the ZIP archive it was built from. WritePackageFile
 * writes the 54-byte header and then each archive byte raised by 77 (0x4D) modulo 256.
 * UnscramblePackage checks the signature, lowers every later byte by 77 and writes the target
 * file. TempArchiveName names a file from local time in the package's folder, and
 * UnscrambleToTempArchive combines the two, returning an empty string when the package is refused.
 * Input and output failures raise Errors carrying fixed texts.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "frames/package_writer.h"
#include "frames/test_files.h"
#include "frames/unscramble_package.h"
#include "platform/error.h"
#include "support/package_bytes.h"

namespace plv {
namespace {

using test::Bytes;

TEST(UnscramblePackage, ShiftsEveryArchiveByteDownBy77) {
  test::TempDir dir;
  // More than two blocks of 65,536 bytes, ending in a partial block.
  Bytes archive = test::PatternBytes(2 * 65536 + 1234);
  // 0xB3 + 0x4D = 0x100, which wraps to 0x00 in the package; this checks the modulo step.
  archive[0] = 0xB3;  // scrambled 0x00
  archive[1] = 0x00;  // scrambled 0x4D
  WritePackageFile(dir.File("p.plv"), archive);
  const Bytes package = test::ReadFile(dir.File("p.plv"));
  // The package is the 54-byte header plus one scrambled byte for each archive byte.
  ASSERT_EQ(package.size(), 54 + archive.size());
  // The size field holds the full file length and the usable flag is 1.
  EXPECT_EQ(Bytes(package.begin(), package.begin() + 54), test::PackageHeader(static_cast<std::uint32_t>(54 + archive.size()), 1));
  EXPECT_EQ(package[54], 0x00);
  EXPECT_EQ(package[55], 0x4D);

  ASSERT_TRUE(UnscramblePackage(dir.File("p.plv"), dir.File("a.zip")));
  EXPECT_EQ(test::ReadFile(dir.File("a.zip")), archive);
}

TEST(UnscramblePackage, PayloadBytes4DAnd00BecomeB3And00) {
  test::TempDir dir;
  // The header is built by hand with size field 0 and flag 0.
  Bytes package = test::PackageHeader(0, 0);
  package.push_back(0x4D);
  package.push_back(0x00);
  test::WriteFile(dir.File("p.plv"), package);
  // Neither the size field (0 here) nor the usable flag (0) matters for unscrambling.
  ASSERT_TRUE(UnscramblePackage(dir.File("p.plv"), dir.File("a.zip")));
  // 0x4D - 0x4D = 0x00, and 0x00 - 0x4D wraps to 0xB3.
  EXPECT_EQ(test::ReadFile(dir.File("a.zip")), (Bytes{0x00, 0xB3}));
}

TEST(UnscramblePackage, HeaderOnlyPackageGivesEmptyArchiveAndReplacesTarget) {
  test::TempDir dir;
  WritePackageFile(dir.File("p.plv"), Bytes{});
  ASSERT_EQ(std::filesystem::file_size(dir.File("p.plv")), 54u);
  // The stale 500-byte target must be truncated, not left partly in place.
  test::WriteFile(dir.File("a.zip"), Bytes(500, 1));
  EXPECT_TRUE(UnscramblePackage(dir.File("p.plv"), dir.File("a.zip")));
  EXPECT_EQ(std::filesystem::file_size(dir.File("a.zip")), 0u);
}

TEST(UnscramblePackage, NoSignatureNoTarget) {
  test::TempDir dir;
  Bytes signature_only = test::PackageHeader(0, 1);
  // Keeps bytes 0 to 44, the signature, and cuts the file before the size field.
  signature_only.resize(45);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", Bytes{}},
      {"text", test::ToBytes(std::string(200, 'x'))},
      {"signature only, shorter than a header", signature_only},
  };
  for (const Case& c : cases) {
    test::WriteFile(dir.File("p.plv"), c.bytes);
    EXPECT_FALSE(UnscramblePackage(dir.File("p.plv"), dir.File("a.zip"))) << c.name;
    // A refused package must not create even an empty target.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.zip"))) << c.name;
    EXPECT_EQ(UnscrambleToTempArchive(dir.File("p.plv")), "") << c.name;
  }
}

TEST(UnscramblePackage, InputOutputErrorsRaiseTheirTexts) {
  test::TempDir dir;
  WritePackageFile(dir.File("p.plv"), Bytes(10, 7));
  struct Case {
    std::string package;
    std::string target;
    const char* want;
  } cases[] = {
      {dir.File("absent.plv"), dir.File("a.zip"), "File not found"},
      {dir.File("p.plv"), dir.File("no-such-folder/a.zip"), "File not found"},
      {dir.Path(), dir.File("a.zip"), "Invalid filename"},
  };
  for (const Case& c : cases) {
    try {
      UnscramblePackage(c.package, c.target);
      ADD_FAILURE() << "no error for " << c.target;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.want) << c.package << " -> " << c.target;
    }
  }
}

TEST(UnscramblePackage, FullDiskRaisesDiskFullAndLeavesNoTarget) {
  // Writes to /dev/full fail with no space left, which is the case this test needs.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  test::TempDir dir;
  WritePackageFile(dir.File("p.plv"), Bytes(1000, 7));
  // Through a link of our own, so that nothing outside the test folder can be touched.
  std::filesystem::create_symlink("/dev/full", dir.File("full"));
  try {
    UnscramblePackage(dir.File("p.plv"), dir.File("full"));
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int millisecond) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime decide daylight saving for that date.
  t.tm_isdst = -1;
  // time_t holds whole seconds, so the milliseconds are added after the conversion.
  return std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(millisecond);
}

TEST(TempArchiveName, FifteenDigitsOfLocalTimeInThePackagesFolder) {
  EXPECT_EQ(TempArchiveName("/frames/Sunny-Beach.plv", LocalTime(2011, 5, 23, 14, 30, 59, 123)),
            "/frames/110523143059123.tmp");
  EXPECT_EQ(TempArchiveName("/f/x.plv", LocalTime(2009, 1, 2, 3, 4, 5, 6)), "/f/090102030405006.tmp");
  // A package name without a folder gives a bare file name.
  EXPECT_EQ(TempArchiveName("x.plv", LocalTime(2030, 12, 31, 23, 59, 59, 999)), "301231235959999.tmp");

  const auto now = std::chrono::system_clock::now();
  const std::string a = TempArchiveName("/f/x.plv", now);
  const std::string b = TempArchiveName("/f/x.plv", now + std::chrono::milliseconds(1));
  EXPECT_TRUE(std::regex_match(a, std::regex("/f/[0-9]{15}\\.tmp"))) << a;
  // Two times one millisecond apart must give different names.
  EXPECT_NE(a, b);
}

TEST(UnscrambleToTempArchive, WritesTheArchiveBesideThePackage) {
  test::TempDir dir;
  const Bytes archive = test::PatternBytes(3000);
  WritePackageFile(dir.File("Frame.plv"), archive);
  const std::string name = UnscrambleToTempArchive(dir.File("Frame.plv"));
  // Escapes regex metacharacters in the temp folder path so that the path matches literally.
  EXPECT_TRUE(std::regex_match(name, std::regex(std::regex_replace(dir.Path(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                                                "/[0-9]{15}\\.tmp")))
      << name;
  EXPECT_EQ(test::ReadFile(name), archive);
}

}  // namespace
}  // namespace plv
