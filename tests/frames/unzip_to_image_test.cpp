#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frames/archive_entries.h"
#include "frames/package_format.h"
#include "frames/package_header.h"
#include "frames/package_writer.h"
#include "frames/test_files.h"
#include "frames/unscramble_package.h"
#include "frames/unzip_to_image.h"
#include "frames/zip_fixture.h"
#include "support/package_bytes.h"
#include "support/reference_tools.h"

namespace plv {
namespace {

using test::Bytes;
using test::ZipFixtureEntry;

class UnzipToImageTest : public ::testing::Test {
 protected:
  // Writes an archive file and returns its path.
  std::string Archive(const Bytes& bytes) {
    const std::string path = dir_.File("archive-" + std::to_string(count_++) + ".zip");
    test::WriteFile(path, bytes);
    return path;
  }

  void ExpectExtracts(const std::string& archive, const std::string& name, const Bytes& want) {
    EntryStream().SetSize(7);  // a previous entry's bytes must not survive
    ASSERT_EQ(UnzipToImage(archive, name), static_cast<int>(want.size())) << name;
    EXPECT_EQ(Bytes(EntryStream().Bytes().begin(), EntryStream().Bytes().end()), want) << name;
    EXPECT_EQ(EntryStream().Position(), 0u) << name;
  }

  // The program gets 0 and an empty stream; the reason beside it is the one the tool shows.
  void ExpectNothing(const std::string& archive, const std::string& name, const char* why, TUnzipFailure reason) {
    EntryStream().SetSize(7);
    EXPECT_EQ(UnzipToImage(archive, name), 0) << why;
    EXPECT_EQ(EntryStream().Size(), 0u) << why;
    TUnzipFailure failure = TUnzipFailure::kNone;
    EXPECT_EQ(UnzipEntry(archive, name, ArchivePassword(), EntryStream(), &failure), 0u) << why;
    EXPECT_EQ(UnzipFailureText(failure), std::string(UnzipFailureText(reason))) << why;
  }

  test::TempDir dir_;
  int count_ = 0;
};

TEST_F(UnzipToImageTest, EncryptedEntriesFoundByWholeNameIgnoringCase) {
  const Bytes fo = test::PatternBytes(70000, 1);
  const Bytes sh = test::PatternBytes(1000, 2);
  const Bytes upper = test::PatternBytes(10, 3);
  const std::string archive = Archive(BuildPackageArchive(
      {{"Fo.bmp", fo}, {"Sh.bmp", sh}, {"SHT.BMP", upper}, {"sht.bmp", sh}, {"dir/Gs.bmp", sh}}, ArchivePassword()));

  ExpectExtracts(archive, "Fo.bmp", fo);
  ExpectExtracts(archive, "fO.BMP", fo);
  ExpectExtracts(archive, "sh.bmp", sh);
  ExpectExtracts(archive, "Sht.bmp", upper);  // the first of two names equal but for case
  ExpectNothing(archive, "Fo", "a prefix is no whole name", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "Fo.bmp ", "a trailing blank", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "*.bmp", "no wildcards", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "F?.bmp", "no wildcards", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "Gs.bmp", "a name in a folder is not its file name", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "Fr.bmp", "absent", TUnzipFailure::kEntryMissing);
  ExpectNothing(archive, "", "empty name", TUnzipFailure::kEntryMissing);
}

TEST_F(UnzipToImageTest, WrongPasswordGivesNothing) {
  const Bytes data = test::PatternBytes(5000);
  // Several passwords, since a traditional check byte lets about one in 256 wrong ones pass.
  for (const char* password : {"wrong", "another wrong one", "x", "0123456789abcdefghijklmn"}) {
    const std::string archive = Archive(BuildPackageArchive({{"Fo.bmp", data}}, password));
    // AES: a wrong password passes the 2-byte verifier once in 65,536 tries.
    ExpectNothing(archive, "Fo.bmp", password, TUnzipFailure::kWrongPassword);
  }
}

TEST_F(UnzipToImageTest, BadArchivesGiveNothing) {
  const Bytes data = test::PatternBytes(4000);
  const Bytes good = test::MakeZip({{"Fo.bmp", data, true}});

  // The archive ends in the central entry (46 bytes and the name) and the 22-byte end record.
  const std::size_t central = good.size() - 22 - 46 - 6;
  Bytes damaged_signature = good;
  damaged_signature[central] ^= 0xFF;
  Bytes damaged_method = good;
  damaged_method[central + 10] ^= 0x5A;
  Bytes damaged_name_length = good;
  damaged_name_length[central + 28] = 0xFF;
  damaged_name_length[central + 29] = 0xFF;
  Bytes cut_directory = good;
  cut_directory.resize(good.size() - 30);
  Bytes bad_directory_offset = good;
  bad_directory_offset[bad_directory_offset.size() - 6] ^= 0x40;
  Bytes damaged_data = test::MakeZip({{"Fo.bmp", data, false}});
  damaged_data[30 + 6 + 100] ^= 1;
  Bytes damaged_deflate = good;
  damaged_deflate[30 + 6 + 20] ^= 0xFF;

  using enum TUnzipFailure;
  struct Case {
    const char* name;
    Bytes bytes;
    TUnzipFailure reason;
  } cases[] = {
      {"empty file", Bytes{}, kArchiveUnreadable},
      {"not an archive", test::PatternBytes(3000), kArchiveUnreadable},
      {"central entry signature damaged", damaged_signature, kArchiveUnreadable},
      {"central entry method damaged", damaged_method, kUnsupportedMethod},
      {"central entry name length damaged", damaged_name_length, kArchiveUnreadable},
      {"central directory cut short", cut_directory, kArchiveUnreadable},
      {"central directory offset wrong", bad_directory_offset, kArchiveUnreadable},
      {"stored data damaged (CRC)", damaged_data, kDamagedData},
      {"deflated data damaged", damaged_deflate, kDamagedData},
      {"declared size above 256 MiB", test::MakeZip({{"Fo.bmp", data, false, kMaxEntrySize + 1}}), kTooLarge},
      // 0xFFFFFFFF stands for a ZIP64 size, and there is no ZIP64 record: the directory cannot be read.
      {"declared size 4 GiB - 1", test::MakeZip({{"Fo.bmp", data, true, 0xFFFFFFFFull}}), kArchiveUnreadable},
      {"inflates to more than declared", test::MakeZip({{"Fo.bmp", data, true, data.size() - 1}}), kDamagedData},
      {"inflates to less than declared", test::MakeZip({{"Fo.bmp", data, true, data.size() + 1}}), kDamagedData},
      {"stored, more than declared", test::MakeZip({{"Fo.bmp", data, false, data.size() - 1}}), kDamagedData},
      {"CRC wrong", test::MakeZip({{"Fo.bmp", data, true, std::nullopt, 0x12345678}}), kDamagedData},
      {"empty entry", test::MakeZip({{"Fo.bmp", Bytes{}, false}}), kEmptyEntry},
  };
  ExpectExtracts(Archive(good), "Fo.bmp", data);
  for (const Case& c : cases) ExpectNothing(Archive(c.bytes), "Fo.bmp", c.name, c.reason);
  ExpectNothing(dir_.File("absent.zip"), "Fo.bmp", "missing archive file", kArchiveUnreadable);
}

TEST_F(UnzipToImageTest, DeclaredSizeOf256MiBIsTheLimit) {
  // A zero-filled entry of exactly 256 MiB deflates to about 256 KiB and is accepted.
  const Bytes zeros(kMaxEntrySize, 0);
  const std::string archive = Archive(test::MakeZip({{"Fo.bmp", zeros, true}}));
  EXPECT_EQ(UnzipToImage(archive, "Fo.bmp"), static_cast<int>(kMaxEntrySize));
  EntryStream().Clear();
}

// Runs a shell command in the folder; false when it fails.
bool RunIn(const std::string& folder, const std::string& command) {
  return std::system(("cd '" + folder + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(UnzipToImageTest, PackagesFromStandardZipToolsExtractByteForByte) {
  const std::string password = ArchivePassword();
  const Bytes fo = test::PatternBytes(150000, 4);
  const Bytes gst = test::ToBytes(std::string(20000, 'g') + "mask");
  test::WriteFile(dir_.File("Fo.bmp"), fo);
  test::WriteFile(dir_.File("Gst.bmp"), gst);

  struct Tool {
    const char* program;
    std::string command;
    std::string method;
  } tools[] = {
      {"zip", "zip -q -P '" + password + "' t1.zip Fo.bmp Gst.bmp", "ZipCrypto"},
      {"zip", "zip -q -0 -P '" + password + "' t2.zip Fo.bmp Gst.bmp", "ZipCrypto"},
      {"7z", "7z a -tzip -mem=AES256 '-p" + password + "' t3.zip Fo.bmp Gst.bmp", "AES-256"},
      {"7z", "7z a -tzip -mem=ZipCrypto '-p" + password + "' t4.zip Fo.bmp Gst.bmp", "ZipCrypto"},
  };
  int n = 0;
  for (const Tool& tool : tools) {
    ++n;
    SCOPED_TRACE(tool.command);
    if (!test::HaveTool(tool.program)) GTEST_SKIP() << tool.program << " is not installed (scripts/deps.sh test installs it)";
    const std::string zip = dir_.File("t" + std::to_string(n) + ".zip");
    ASSERT_TRUE(RunIn(dir_.Path(), tool.command)) << tool.command;

    const auto entries = ListArchiveEntries(zip);
    ASSERT_TRUE(entries.has_value()) << tool.command;
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(EncryptionName((*entries)[0].encryption), tool.method) << tool.command;

    const std::string package = dir_.File("t" + std::to_string(n) + ".plv");
    test::WriteFile(package, test::PackageBytes(test::ReadFile(zip)));
    const std::string temp = UnscrambleToTempArchive(package);
    ASSERT_FALSE(temp.empty());
    ExpectExtracts(temp, "fo.bmp", fo);
    ExpectExtracts(temp, "GST.bmp", gst);
    ExpectNothing(temp, "Fr.bmp", "absent", TUnzipFailure::kEntryMissing);
    EXPECT_EQ(UnzipEntry(temp, "Fo.bmp", "not the password", EntryStream()), 0u);

    // One bit flipped inside the first entry's data (after its local header, name and extra field).
    Bytes damaged = test::ReadFile(zip);
    const std::size_t data = 30 + (damaged[26] | damaged[27] << 8) + (damaged[28] | damaged[29] << 8);
    damaged[data + 1000] ^= 0x10;
    ExpectNothing(Archive(damaged), "Fo.bmp", "damaged data", TUnzipFailure::kDamagedData);
  }
}

// A package made once by tests/data/frames/make-uniform-blend.sh from ImageMagick's bitmaps, Info-ZIP's
// encryption and a header written by hand, without any code of ours: what our reader takes for the
// signature, the size field, the shift and the archive password must be what producers write.
TEST_F(UnzipToImageTest, APackageMadeWithoutOurCodeChecksUnscramblesAndExtracts) {
  const Bytes bytes = test::ReadFile(std::string(std::getenv("PLV_TESTDATA")) + "/frames/Uniform-Blend.plv");
  ASSERT_EQ(bytes.size(), 1336u);
  const std::string package = dir_.File("Uniform-Blend.plv");
  test::WriteFile(package, bytes);
  EXPECT_EQ(CheckPackageHeader(package, static_cast<std::int32_t>(bytes.size())), 2);

  const std::string archive = UnscrambleToTempArchive(package);
  ASSERT_FALSE(archive.empty());
  for (const char* name : {"Fo.bmp", "Sh.bmp", "Sht.bmp", "Gs.bmp", "Gst.bmp", "Fr.bmp", "Frt.bmp"}) {
    EXPECT_EQ(UnzipToImage(archive, name), 54 + 64 * 48 * 3) << name;  // 24-bit BMPs of 64 x 48
  }
  // Sh.bmp is all red 32, green 144, blue 160: its first pixel, stored blue first.
  ASSERT_EQ(UnzipToImage(archive, "Sh.bmp"), 9270);
  const auto& sh = EntryStream().Bytes();
  EXPECT_EQ(Bytes(sh.begin() + 54, sh.begin() + 57), (Bytes{160, 144, 32}));
}

}  // namespace
}  // namespace plv
