// The settings operations on the real registry. What they store is read back with Windows' own
// reg.exe (or the registry functions directly), and what they read is stored the same way.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/settings.h"
#include "platform/error.h"
#include "platform/wide_text.h"
#include "support/error_text.h"

namespace plv {
namespace {

// Registry key names ignore letter case, so "SoftWare" reaches the same key as "Software".
constexpr char kTestKeys[] = "SoftWare\\Corvantix\\Pale Lumen Vista Test\\";

// Runs reg.exe with the arguments; its output, and whether it succeeded.
struct RegExeResult {
  bool ok = false;
  std::string output;
};

RegExeResult RegExe(const std::string& arguments) {
  RegExeResult result;
  // "2>nul" drops reg.exe's error text, so output holds only its normal output.
  std::FILE* pipe = _popen(("reg " + arguments + " 2>nul").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  // reg.exe exits with 0 on success, and _pclose returns that status.
  result.ok = _pclose(pipe) == 0;
  return result;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own key, named after the test, so tests never see each other's values.
    key_path_ = std::string("\\") + kTestKeys + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Deletes anything left by an earlier run before the test starts.
    RegDeleteTreeW(HKEY_CURRENT_USER, Widen(KeyName()).c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, Widen(KeyName()).c_str()); }

  // The key without its leading "\", as the registry and reg.exe name it.
  std::string KeyName() const { return key_path_.substr(1); }
  std::string RegExeKey() const { return "\"HKCU\\" + KeyName() + "\""; }

  // Writes a value with the raw registry functions, so tests can set types and data the settings
  // code never writes.
  void SetRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Widen(KeyName()).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  std::string key_path_;
};

TEST_F(RegistryTest, WrittenTextsAreRegSzValuesThatRegExeReads) {
  WriteRegString(key_path_, "Q", "-17");
  WriteRegString(key_path_, "U", "Gilded Baroque");
  const RegExeResult q = RegExe("query " + RegExeKey() + " /v Q");
  ASSERT_TRUE(q.ok) << q.output;
  // reg.exe prints the type, four spaces, then the data.
  EXPECT_NE(q.output.find("REG_SZ    -17"), std::string::npos) << q.output;
  const RegExeResult u = RegExe("query " + RegExeKey() + " /v U");
  EXPECT_NE(u.output.find("REG_SZ    Gilded Baroque"), std::string::npos) << u.output;
  EXPECT_EQ(ReadRegString(key_path_, "U"), "Gilded Baroque");
}

TEST_F(RegistryTest, SeveralTextsAtOnceAreSeveralRegSzValues) {
  WriteRegStrings(key_path_, {{"X", "12.5"}, {"Y", "-3"}, {"S", "128"}});
  for (const auto& [name, text] : {std::pair{"X", "12.5"}, {"Y", "-3"}, {"S", "128"}}) {
    const RegExeResult value = RegExe("query " + RegExeKey() + " /v " + name);
    EXPECT_NE(value.output.find(std::string("REG_SZ    ") + text), std::string::npos) << value.output;
  }
  const std::string name(20000, 'n');
  // A 20000-character name is over the registry's limit, so the second value is refused.
  EXPECT_EQ(test::ErrorOf([&] { WriteRegStrings(key_path_, {{"A", "1"}, {name, "2"}}); }),
            "Failed to set data for '" + name + "'")
      << "the refused value is named";
  // WriteRegStrings stores the values in order, so "A" is kept even though the value after it
  // fails.
  EXPECT_EQ(ReadRegString(key_path_, "A"), "1") << "the values before it are stored";
}

TEST_F(RegistryTest, TextsOutsideAsciiTravelAsUtf16) {
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x96\xBC";  // Grüße 東京 🖼
  WriteRegString(key_path_, "P", text);
  wchar_t stored[64] = {};
  // RegGetValueW takes the buffer size in bytes, not characters.
  DWORD size = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Widen(KeyName()).c_str(), L"P", RRF_RT_REG_SZ, nullptr, stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), L"Gr\u00FC\u00DFe \u6771\u4EAC \U0001F5BC");
  EXPECT_EQ(ReadRegString(key_path_, "P"), text);
}

TEST_F(RegistryTest, ReadingCreatesTheKeyAndGivesEmptyText) {
  // SetUp deleted the key, so the query fails at first.
  EXPECT_FALSE(RegExe("query " + RegExeKey()).ok);
  EXPECT_EQ(ReadRegString(key_path_, "U"), "");
  EXPECT_TRUE(RegExe("query " + RegExeKey()).ok) << "the key exists after the read";
}

TEST_F(RegistryTest, ANumberTypeIsAnInvalidDataType) {
  // A REG_DWORD value, added with /f to skip reg.exe's prompt.
  ASSERT_TRUE(RegExe("add " + RegExeKey() + " /v Q /t REG_DWORD /d 5 /f").ok);
  EXPECT_EQ(test::ErrorOf([&] { ReadRegString(key_path_, "Q"); }), "Invalid data type for 'Q'");
  const BYTE bytes[] = {1, 2, 3};
  SetRaw(L"B", REG_BINARY, bytes, sizeof bytes);
  EXPECT_EQ(test::ErrorOf([&] { ReadRegString(key_path_, "B"); }), "Invalid data type for 'B'");
}

TEST_F(RegistryTest, TextsAreReadUpToTheirFirstZeroAndNeverExpanded) {
  const wchar_t expandable[] = L"%TEMP%\\x";
  // The size includes the terminating zero. The %TEMP% text must come back as written.
  SetRaw(L"E", REG_EXPAND_SZ, expandable, sizeof expandable);
  EXPECT_EQ(ReadRegString(key_path_, "E"), "%TEMP%\\x");
  const wchar_t two_parts[] = L"ab\0cd";
  // The stored data runs past the embedded zero, but reading stops at it.
  SetRaw(L"Z", REG_SZ, two_parts, sizeof two_parts);
  EXPECT_EQ(ReadRegString(key_path_, "Z"), "ab");
  // A REG_SZ value holding no bytes at all.
  SetRaw(L"N", REG_SZ, nullptr, 0);
  EXPECT_EQ(ReadRegString(key_path_, "N"), "") << "a value of size 0";
}

TEST_F(RegistryTest, DeletingReportsWhetherAValueWentAway) {
  WriteRegString(key_path_, "BW", "T");
  EXPECT_TRUE(DeleteRegValue(key_path_, "BW"));
  EXPECT_FALSE(RegExe("query " + RegExeKey() + " /v BW").ok);
  // Deleting a value that is absent gives false rather than an error.
  EXPECT_FALSE(DeleteRegValue(key_path_, "BW")) << "a value that does not exist";
}

TEST_F(RegistryTest, TheRunKeyIsWindowsOwn) {
  const std::string name = "Pale Lumen Vista Test";
  WriteRegString(RunKey, name, "\"C:\\Program Files\\Pale Lumen Vista\\PaleLumenVista.exe\"");
  const RegExeResult run = RegExe("query HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v \"" + name + "\"");
  EXPECT_NE(run.output.find("REG_SZ    \"C:\\Program Files\\Pale Lumen Vista\\PaleLumenVista.exe\""), std::string::npos)
      << run.output;
  // TearDown only removes the test key, so the Run value is deleted here.
  EXPECT_TRUE(DeleteRegValue(RunKey, name));
}

TEST_F(RegistryTest, MachineWideGoesToTheLocalMachine) {
  // The last argument selects HKEY_LOCAL_MACHINE, which needs write rights to that hive.
  WriteRegString(key_path_, "M", "machine", true);
  const RegExeResult m = RegExe("query \"HKLM\\" + KeyName() + "\" /v M");
  EXPECT_NE(m.output.find("REG_SZ    machine"), std::string::npos) << m.output;
  EXPECT_EQ(ReadRegString(key_path_, "M", true), "machine");
  EXPECT_EQ(ReadRegString(key_path_, "M"), "") << "the user's key is another one";
  // TearDown only cleans HKEY_CURRENT_USER, so the machine-wide key is removed here.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, Widen(KeyName()).c_str());
}

TEST_F(RegistryTest, AValueTheRegistryRefusesIsAnError) {
  // Value names are limited to 16,383 characters.
  const std::string name(20000, 'n');
  EXPECT_EQ(test::ErrorOf([&] { WriteRegString(key_path_, name, "x"); }), "Failed to set data for '" + name + "'");
}

}  // namespace
}  // namespace plv
