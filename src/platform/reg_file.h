#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plv {

// Value types of the store, numbered as in the registry's export text ("hex(N):").
enum RegType : std::uint32_t {
  regNone = 0,
  regString = 1,        // text with its terminating zero
  regExpandString = 2,  // the same, environment references left unexpanded
  regBinary = 3,
  regDword = 4,  // 32 bits, little endian
  regMultiString = 7,
  regQword = 11,
};

// One value: its name ("" is the key's default value, "@" in the text), type and raw bytes.
struct RegValue {
  std::string name;
  std::uint32_t type = regString;
  std::string data;
};

// One key: its full path below the roots ("HKEY_CURRENT_USER\Software\..."), components
// separated by single backslashes, and its values in file order.
struct RegKey {
  std::string path;
  std::vector<RegValue> values;

  RegValue* FindValue(std::string_view name);
  const RegValue* FindValue(std::string_view name) const;
};

// The whole content of a store file. Keys and value names are compared without regard to
// letter case (ASCII), and the spelling first stored is kept.
struct RegDocument {
  std::vector<RegKey> keys;
  // True when the text had lines that could not be read; everything readable was still taken.
  bool damaged = false;

  RegKey* FindKey(std::string_view path);
  const RegKey* FindKey(std::string_view path) const;
  // Finds the key or creates it, and every missing key above it, at the end.
  RegKey& CreateKey(std::string_view path);
};

// The header line every store file starts with.
inline constexpr std::string_view kRegFileHeader = "REGEDIT4";

// Reads the registry's export text ("REGEDIT4", "[key]" sections, "name"="text", dword:,
// hex: and hex(N): lines with "\" continuations). Never fails: unreadable lines are skipped
// and mark the document damaged.
RegDocument ParseRegText(std::string_view text);

// Writes the document in the same text form; ParseRegText reads it back unchanged.
std::string FormatRegText(const RegDocument& document);

// Whether a value or key name fits the text (it holds no line break). The store refuses others.
bool WritableRegName(std::string_view name);

// A key path made canonical: components split at "\", empty components dropped.
std::string NormalizeKeyPath(std::string_view path);

// Comparison of names without regard to ASCII letter case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace plv
