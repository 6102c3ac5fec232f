/*
 * Checks the registry text form. ParseRegText reads REGEDIT4 text into a RegDocument of keys
 * holding typed values, FormatRegText writes a document back, and FindKey, CreateKey and PathOf
 * work on backslash paths. Key and value names match without regard to ASCII letter case and keep
 * the spelling first seen. Damaged input sets the damaged flag, keeps every readable value and
 * drops values under unreadable keys. Depth and name length are bounded, and deep paths must still
 * parse and format.
 */
#include <gtest/gtest.h>

#include "platform/reg_file.h"

namespace plv {
namespace {

// String data is stored with its closing zero byte, so expected string data is built with one
// appended. The zero is appended as a char, so the std::string keeps it.
std::string Text(const char* s) { return std::string(s) + '\0'; }

TEST(RegFile, ReadsEveryValueForm) {
  // The text opens with a UTF-8 byte order mark, mixes CRLF and LF line ends, has a comment line,
  // and uses a trailing backslash to carry a hex list onto the next line; the parser must accept
  // all of these without marking the document damaged.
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
  // A key implies the keys above it, the root included.
  ASSERT_EQ(doc.Keys().size(), 4u);
  EXPECT_EQ(doc.PathOf(doc.Keys()[0]), "HKEY_CURRENT_USER");
  EXPECT_EQ(doc.PathOf(doc.Keys()[1]), "HKEY_CURRENT_USER\\Software");
  const RegKey& key = doc.Keys()[2];
  EXPECT_EQ(doc.PathOf(key), "HKEY_CURRENT_USER\\Software\\Corvantix");
  // The "@" entry is stored as the value with the empty name, which is why FindValue("") finds it.
  ASSERT_EQ(key.values.size(), 6u);
  EXPECT_EQ(key.FindValue("Plain")->data, Text("C:\\Data \"quoted\""));
  EXPECT_EQ(key.FindValue("")->data, Text("default"));
  EXPECT_EQ(key.FindValue("Number")->type, regDword);
  // dword:0000002a is stored as four little-endian bytes, 2a 00 00 00.
  EXPECT_EQ(key.FindValue("Number")->data, std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(key.FindValue("Bytes")->type, regBinary);
  EXPECT_EQ(key.FindValue("Bytes")->data, "\x01\xff\x2a");
  EXPECT_EQ(key.FindValue("Expand")->type, regExpandString);
  EXPECT_EQ(key.FindValue("Expand")->data, std::string("%\0", 2));
  EXPECT_EQ(key.FindValue("Empty")->type, regString);
  // An empty hex(1) list gives regString with empty data, with no zero byte added.
  EXPECT_EQ(key.FindValue("Empty")->data, "");
  EXPECT_TRUE(doc.Keys()[3].values.empty());
}

TEST(RegFile, NamesMatchWithoutLetterCaseAndKeepTheirSpelling) {
  RegDocument doc = ParseRegText("REGEDIT4\n\n[HKEY_CURRENT_USER\\SoftWare\\S]\n\"Trans\"=\"mniTrans25\"\n");
  // Lookup ignores letter case, while the stored key keeps the spelling "SoftWare" from the file.
  ASSERT_NE(doc.FindKey("hkey_current_user\\software\\s"), nullptr);
  EXPECT_NE(doc.FindKey("HKEY_CURRENT_USER\\SoftWare\\S")->FindValue("TRANS"), nullptr);
  const std::size_t keys = doc.Keys().size();
  // The parent levels already exist under another spelling, so CreateKey adds only the one new
  // key, at the back of Keys(), and returns a pointer to it.
  const RegKey* sub = doc.CreateKey("HKEY_CURRENT_USER\\Software\\S\\Sub");
  ASSERT_EQ(doc.Keys().size(), keys + 1);
  EXPECT_EQ(sub, &doc.Keys().back());
  // The existing levels keep their first spelling; only the new level takes the spelling passed to
  // CreateKey.
  EXPECT_EQ(doc.PathOf(*sub), "HKEY_CURRENT_USER\\SoftWare\\S\\Sub");
}

TEST(RegFile, WritesWhatItReadsBack) {
  RegDocument doc;
  RegKey& key = *doc.CreateKey("HKEY_CURRENT_USER\\Software\\Corvantix\\Pale Lumen Vista\\S");
  // Each value has a different shape the writer must handle, and each must come back with the same
  // name, type and data, in the same order.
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
  // A second key with no values checks that keys without values are also written and read back.
  doc.CreateKey("HKEY_CURRENT_USER\\Software\\Other");
  const std::string text = FormatRegText(doc);
  const RegDocument back = ParseRegText(text);
  EXPECT_FALSE(back.damaged) << text;
  // Keys and values are compared by position, so the writer must keep the document's order of
  // both.
  ASSERT_EQ(back.Keys().size(), doc.Keys().size()) << text;
  for (std::size_t k = 0; k < doc.Keys().size(); ++k) {
    EXPECT_EQ(back.PathOf(back.Keys()[k]), doc.PathOf(doc.Keys()[k]));
    ASSERT_EQ(back.Keys()[k].values.size(), doc.Keys()[k].values.size()) << text;
    for (std::size_t v = 0; v < doc.Keys()[k].values.size(); ++v) {
      const RegValue& have = back.Keys()[k].values[v];
      const RegValue& want = doc.Keys()[k].values[v];
      EXPECT_EQ(have.name, want.name);
      EXPECT_EQ(have.type, want.type) << want.name;
      EXPECT_EQ(have.data, want.data) << want.name;
    }
  }
  // In the quoted form, a quote and a backslash in the data are each escaped with a backslash.
  EXPECT_NE(text.find("\"P\"=\"/home/a \\\"b\\\"/c\\\\d.jpg\"\n"), std::string::npos) << text;
  // The dword bytes 01 02 03 04 are little-endian, so they are written as 04030201; the quote in
  // the name is escaped as well.
  EXPECT_NE(text.find("\"Quote \\\" in name\"=dword:04030201\n"), std::string::npos) << text;
}

// A section line naming a key levels deep below HKEY_CURRENT_USER\S, each level called name.
std::string DeepSection(std::size_t levels, const std::string& name) {
  std::string line = "[HKEY_CURRENT_USER\\S";
  for (std::size_t i = 0; i < levels; ++i) line += "\\" + name;
  return line + "]\n";
}

TEST(RegFile, DamagedTextKeepsEveryReadableValue) {
  const std::string good = "[HKEY_CURRENT_USER\\S]\n\"Good\"=\"yes\"\n";
  // Beyond the registry's bounds: 513 levels below the root, a name of 256 characters.
  const std::string too_deep = "REGEDIT4\n" + DeepSection(512, "k") + "\"Lost\"=\"x\"\n" + good;
  const std::string too_long = "REGEDIT4\n" + DeepSection(1, std::string(256, 'n')) + "\"Lost\"=\"x\"\n" + good;
  // The file that stopped the program at every start: one key 40,000 levels deep.
  const std::string very_deep = "REGEDIT4\n" + good + DeepSection(40000, "ab") + "\"Lost\"=\"x\"\n";
  const struct {
    const char* name;
    std::string text;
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
      {"key 513 levels deep", too_deep},
      {"key name of 256 characters", too_long},
      {"key 40,000 levels deep", very_deep},
  };
  // Every case must set damaged, still yield S with Good equal to "yes", and write no "Lost"
  // value. In the case "twice the same name", the later "Good" replaces the earlier "good" because
  // names match without letter case.
  for (const auto& c : cases) {
    const RegDocument doc = ParseRegText(c.text);
    EXPECT_TRUE(doc.damaged) << c.name;
    const RegKey* key = doc.FindKey("HKEY_CURRENT_USER\\S");
    ASSERT_NE(key, nullptr) << c.name;
    const RegValue* good = key->FindValue("Good");
    ASSERT_NE(good, nullptr) << c.name;
    EXPECT_EQ(good->data, Text("yes")) << c.name;
    EXPECT_EQ(FormatRegText(doc).find("Lost"), std::string::npos) << c.name << ": a value under an unreadable key";
  }
  // An unknown escape such as \q is kept as a backslash followed by q, even though the "odd
  // escape" row above marks the document damaged.
  EXPECT_EQ(ParseRegText("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"Odd\"=\"a\\qb\"\n").FindKey("HKEY_CURRENT_USER\\S")->values[0].data, Text("a\\qb"));
}

TEST(RegFile, KeysUpToTheRegistrysBoundsAreReadAndWrittenInLinearSpace) {
  // 512 levels below the root: S, 510 names of 255 letters, and one of 255 characters of two bytes.
  std::string last;
  // The last name has 255 two-byte characters, 510 bytes in all, and is accepted, while a name of
  // 256 one-byte characters is not; so the bound counts characters, not bytes.
  for (int i = 0; i < 255; ++i) last += "\xC3\xA9";  // é
  std::string text = "REGEDIT4\n\n" + DeepSection(510, std::string(255, 'n'));
  // The last name goes in before the closing "]" and the newline, which are the final two
  // characters of the text.
  text.insert(text.size() - 2, "\\" + last);
  text += "\"V\"=\"deep\"\n";
  const RegDocument doc = ParseRegText(text);
  EXPECT_FALSE(doc.damaged);
  // The 513 keys are the root, S, the 510 repeated names and the last name, which puts the deepest
  // key 512 levels below the root.
  ASSERT_EQ(doc.Keys().size(), 513u);
  ASSERT_EQ(doc.Keys().back().values.size(), 1u);
  EXPECT_EQ(doc.Keys().back().name, last);
  // The text names only the deepest key: no section repeats the path of each level above it.
  EXPECT_EQ(FormatRegText(doc), text);

  RegDocument copy = ParseRegText(text);
  // One more level would make 513 below the root, beyond the bound, so CreateKey returns nullptr.
  EXPECT_EQ(copy.CreateKey(copy.PathOf(copy.Keys().back()) + "\\one more"), nullptr) << "513 levels";
  EXPECT_EQ(copy.CreateKey("HKEY_CURRENT_USER\\" + std::string(256, 'x')), nullptr);
  EXPECT_EQ(copy.CreateKey("\\\\"), nullptr);
  // A failed CreateKey adds no keys at all, not even the parent levels of the path.
  EXPECT_EQ(copy.Keys().size(), 513u) << "nothing created";
}

TEST(RegFile, TextThatIsNotUtf8IsWrittenAsBytes) {
  RegDocument doc;
  doc.CreateKey("HKEY_CURRENT_USER\\S")->values = {{"U", regString, Text("Caf\xE9")}, {"V", regString, Text("Caf\xC3\xA9")}};
  const std::string text = FormatRegText(doc);
  // Data that is not valid UTF-8 is written as hex(1) bytes, its zero included, and must read back
  // as regString with the same bytes.
  EXPECT_NE(text.find("\"U\"=hex(1):43,61,66,e9,00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"V\"=\"Caf\xC3\xA9\"\n"), std::string::npos) << text;
  const RegDocument back = ParseRegText(text);
  EXPECT_EQ(back.FindKey("HKEY_CURRENT_USER\\S")->FindValue("U")->data, Text("Caf\xE9"));
  EXPECT_EQ(back.FindKey("HKEY_CURRENT_USER\\S")->FindValue("U")->type, regString);
}

TEST(RegFile, AnEmptyFileIsAnEmptyStore) {
  const RegDocument doc = ParseRegText("");
  // Empty text is an empty store and is not damaged, while non-empty text without a header is
  // marked damaged.
  EXPECT_FALSE(doc.damaged);
  EXPECT_TRUE(doc.Keys().empty());
}

}  // namespace
}  // namespace plv
