#include <gtest/gtest.h>

#include "platform/reg_file.h"

namespace plv {
namespace {

std::string Text(const char* s) { return std::string(s) + '\0'; }

TEST(RegFile, ReadsEveryValueForm) {
  const RegDocument doc = ParseRegText(
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; a comment\n"
      "[HKEY_CURRENT_USER\\Software\\Corvantix]\n"
      "\"Plain\"=\"C:\\\\Data \\\"quoted\\\"\"\n"
      "@=\"default\"\n"
      "\"Number\"=dword:0000002a\n"
      "\"Bytes\"=hex:01,ff,\\\n"
      "  2a\n"
      "\"Expand\"=hex(2):25,00\n"
      "\"Empty\"=hex(1):\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Corvantix\\Empty key]\n");
  EXPECT_FALSE(doc.damaged);
  // A key implies the keys above it (below the root).
  ASSERT_EQ(doc.keys.size(), 3u);
  EXPECT_EQ(doc.keys[0].path, "HKEY_CURRENT_USER\\Software");
  const RegKey& key = doc.keys[1];
  EXPECT_EQ(key.path, "HKEY_CURRENT_USER\\Software\\Corvantix");
  ASSERT_EQ(key.values.size(), 6u);
  EXPECT_EQ(key.FindValue("Plain")->data, Text("C:\\Data \"quoted\""));
  EXPECT_EQ(key.FindValue("")->data, Text("default"));
  EXPECT_EQ(key.FindValue("Number")->type, regDword);
  EXPECT_EQ(key.FindValue("Number")->data, std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(key.FindValue("Bytes")->type, regBinary);
  EXPECT_EQ(key.FindValue("Bytes")->data, "\x01\xff\x2a");
  EXPECT_EQ(key.FindValue("Expand")->type, regExpandString);
  EXPECT_EQ(key.FindValue("Expand")->data, std::string("%\0", 2));
  EXPECT_EQ(key.FindValue("Empty")->type, regString);
  EXPECT_EQ(key.FindValue("Empty")->data, "");
  EXPECT_TRUE(doc.keys[2].values.empty());
}

TEST(RegFile, NamesMatchWithoutLetterCaseAndKeepTheirSpelling) {
  RegDocument doc = ParseRegText("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftWare\\S]\n\"Trans\"=\"mniTrans25\"\n");
  ASSERT_NE(doc.FindKey("hkey_current_user\\software\\s"), nullptr);
  EXPECT_NE(doc.FindKey("HKEY_CURRENT_USER\\SoftWare\\S")->FindValue("TRANS"), nullptr);
  const std::size_t keys = doc.keys.size();
  doc.CreateKey("HKEY_CURRENT_USER\\Software\\S\\Sub");
  ASSERT_EQ(doc.keys.size(), keys + 1);
  EXPECT_EQ(doc.keys.back().path, "HKEY_CURRENT_USER\\SoftWare\\S\\Sub");
}

TEST(RegFile, WritesWhatItReadsBack) {
  RegDocument doc;
  RegKey& key = doc.CreateKey("HKEY_CURRENT_USER\\Software\\Corvantix\\Pale Lumen Vista\\S");
  key.values = {
      {"P", regString, Text("/home/a \"b\"/c\\d.jpg")},
      {"", regString, Text("default")},
      {"Multi line", regString, Text("one\ntwo")},    // not one line: written as hex(1)
      {"Zero inside", regString, std::string("a\0b\0", 4)},
      {"No zero", regString, "abc"},
      {"Quote \" in name", regDword, std::string("\x01\x02\x03\x04", 4)},
      {"Short dword", regDword, "\x01"},
      {"Bin", regBinary, ""},
      {"Qword", regQword, std::string(8, '\x7f')},
      {"Expand", regExpandString, Text("%HOME%")},
  };
  doc.CreateKey("HKEY_CURRENT_USER\\Software\\Other");
  const std::string text = FormatRegText(doc);
  const RegDocument back = ParseRegText(text);
  EXPECT_FALSE(back.damaged) << text;
  ASSERT_EQ(back.keys.size(), doc.keys.size()) << text;
  for (std::size_t k = 0; k < doc.keys.size(); ++k) {
    EXPECT_EQ(back.keys[k].path, doc.keys[k].path);
    ASSERT_EQ(back.keys[k].values.size(), doc.keys[k].values.size()) << text;
    for (std::size_t v = 0; v < doc.keys[k].values.size(); ++v) {
      const RegValue& have = back.keys[k].values[v];
      const RegValue& want = doc.keys[k].values[v];
      EXPECT_EQ(have.name, want.name);
      EXPECT_EQ(have.type, want.type) << want.name;
      EXPECT_EQ(have.data, want.data) << want.name;
    }
  }
  EXPECT_NE(text.find("\"P\"=\"/home/a \\\"b\\\"/c\\\\d.jpg\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Quote \\\" in name\"=dword:04030201\n"), std::string::npos) << text;
}

TEST(RegFile, DamagedTextKeepsEveryReadableValue) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"no header", "[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n"},
      {"value outside a key", "REGEDIT4\n\"Lost\"=\"x\"\n[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n"},
      {"bad hex", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=hex:1g\n\"Good\"=\"yes\"\n"},
      {"long dword", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=dword:123456789\n\"Good\"=\"yes\"\n"},
      {"open quote", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=\"abc\n\"Good\"=\"yes\"\n"},
      {"text after the value", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=\"abc\" x\n\"Good\"=\"yes\"\n"},
      {"unknown type", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=str:abc\n\"Good\"=\"yes\"\n"},
      {"deletion line", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Bad\"=-\n\"Good\"=\"yes\"\n"},
      {"deleted key", "REGEDIT4\n[-HKEY_CURRENT_USER\\T]\n[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n"},
      {"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\\T\n[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n"},
      {"binary junk", "REGEDIT4\n\x01\x02\xff\n[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n"},
      {"odd escape", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Odd\"=\"a\\qb\"\n\"Good\"=\"yes\"\n"},
      {"twice the same name", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"good\"=\"no\"\n\"Good\"=\"yes\"\n"},
      {"torn end", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n\"Half\"=\"ab"},
  };
  for (const auto& c : cases) {
    const RegDocument doc = ParseRegText(c.text);
    EXPECT_TRUE(doc.damaged) << c.name;
    const RegKey* key = doc.FindKey("HKEY_CURRENT_USER\\S");
    ASSERT_NE(key, nullptr) << c.name;
    const RegValue* good = key->FindValue("Good");
    ASSERT_NE(good, nullptr) << c.name;
    EXPECT_EQ(good->data, Text("yes")) << c.name;
  }
  EXPECT_EQ(ParseRegText("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Odd\"=\"a\\qb\"\n").keys[0].values[0].data, Text("a\\qb"));
}

TEST(RegFile, AnEmptyFileIsAnEmptyStore) {
  const RegDocument doc = ParseRegText("");
  EXPECT_FALSE(doc.damaged);
  EXPECT_TRUE(doc.keys.empty());
}

}  // namespace
}  // namespace plv
