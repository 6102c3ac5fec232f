// The Windows platform services, each checked against what Windows itself says: the environment
// Windows sets up, the file system through the UTF-16 functions, the version record.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/platform_services.h"
#include "app/program_folders.h"
#include "platform/executable.h"
#include "platform/file_ops.h"
#include "platform/locale_text.h"
#include "platform/wide_text.h"

namespace plv {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsFolderW(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(PlatformWin32Test, WithTrailingBackslashAddsOneBackslash) {
  EXPECT_EQ(WithTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(WithTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("C:\\Data\\Roaming"), "C:\\Data\\Roaming\\");
}

TEST(PlatformWin32Test, FoldersComeFromTheShell) {
  // Windows sets APPDATA to the roaming folder in every user's environment.
  EXPECT_EQ(RoamingAppDataFolder(), Environment("APPDATA"));
  const std::string pictures = PicturesFolder();
  EXPECT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.rfind(Environment("USERPROFILE") + "\\", 0), 0u) << pictures;
}

TEST(PlatformWin32Test, ProgramFoldersUseBackslashes) {
  SetProgramIdentity(ExecutablePath());
  EXPECT_EQ(AppTitle(), "platform_tests");  // the first character as it is
  EXPECT_EQ(AppFolder().back(), '\\');
  ASSERT_TRUE(EstablishAppDataFolder());
  EXPECT_EQ(AppDataFolder(), Environment("APPDATA") + "\\Corvantix\\Pale Lumen Vista\\");
  EXPECT_EQ(FramesFolder(), AppDataFolder() + "Frames\\");
  EXPECT_EQ(ImagesFolder(), AppDataFolder() + "Images\\");
  EXPECT_TRUE(IsFolderW(Widen(AppDataFolder())));
}

TEST(PlatformWin32Test, TheVersionRecordIsTheOneOfProgramsWithoutASupportedSystemsList) {
  // Windows 8 and later (and Wine set to Windows 10) tell such a program 6.2: class 8.
  const OsVersionRecord record = GetOsVersionRecord();
  EXPECT_EQ(record.platform_id, kPlatformWin32Nt);
  EXPECT_EQ(record.major, 6u);
  EXPECT_EQ(record.minor, 2u);
  EXPECT_EQ(OsVersionClass(), 8);
}

TEST(PlatformWin32Test, TheVersionComesFromTheVersionResource) { EXPECT_EQ(GetAppVersion(), "1.8.0.0"); }

TEST(PlatformWin32Test, Utf8PathsReachTheFileSystemWhole) {
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::string folder = Narrow(temp) + "Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC\\sub";
  ASSERT_EQ(MakeFolders(folder), 0);
  EXPECT_TRUE(IsFolderW(std::wstring(temp) + L"Gr\u00FC\u00DFe \u6771\u4EAC\\sub"));
  const std::string file = folder + "\\Bild \xC3\xA4.txt";
  ASSERT_EQ(WriteNewFile(file, std::string("a\nb\0c", 5), 0644), 0);
  // The C runtime's own functions, through the UTF-8 code page of the manifest, in binary mode.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, f), 5u);
  std::fclose(f);
  EXPECT_EQ(std::string(bytes, 5), std::string("a\nb\0c", 5));
  std::string read;
  EXPECT_EQ(ReadWholeFile(file, &read), 0);
  EXPECT_EQ(read, std::string("a\nb\0c", 5));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsRegularFile(folder));
  EXPECT_FALSE(IsRegularFile(folder + "\\missing.txt"));
  EXPECT_EQ(FolderOf(file), folder);
  EXPECT_EQ(FolderOf("C:\\x"), "C:\\");
  DeleteFileW(Widen(file).c_str());
  RemoveDirectoryW(Widen(folder).c_str());
  RemoveDirectoryW(Widen(FolderOf(folder)).c_str());
}

TEST(PlatformWin32Test, LetterCaseFollowsTheUsersLocale) {
  EXPECT_EQ(UpperCaseText("gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9"), "GR\xC3\x9C\xC3\x9F" "E \xC3\x89T\xC3\x89");
  EXPECT_EQ(UpperCaseText("a\xFF" "b"), "A\xFF" "B") << "a byte that is not UTF-8 stays";
  EXPECT_EQ(CompareTextIgnoringCase("\xC3\xA4rger", "\xC3\x84RGER"), 0);
  EXPECT_LT(CompareTextIgnoringCase("apple", "Banana"), 0);
  EXPECT_GT(CompareTextIgnoringCase("cherry", "Banana"), 0);
}

}  // namespace
}  // namespace plv
