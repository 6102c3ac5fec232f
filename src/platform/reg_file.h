#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The registry's own bounds on keys: a key's name holds at most 255 characters, and a key lies at
// most 512 levels below its root ("HKEY_CURRENT_USER"). A key path beyond them names no key: the
// text reading it is damaged, and the store cannot open it.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;

// One key of the tree. It holds only its own name, so that a deep key costs memory in proportion
// to its path's length, not to the square of it; RegDocument::PathOf gives the full path.
struct RegKey {
  static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

  std::string name;                // the spelling first stored
  std::size_t parent = kNoParent;  // index of the key above it; kNoParent for a root
  std::vector<RegValue> values;    // in file order

  RegValue* FindValue(std::string_view name);
  const RegValue* FindValue(std::string_view name) const;
};

// The whole content of a store file: a tree of keys below the roots, each key listed after the
// key above it. Keys and value names are compared without regard to ASCII letter case, and the
// spelling first stored is kept.
class RegDocument {
 public:
  // True when the text had lines that could not be read; everything readable was still taken.
  bool damaged = false;

  const std::vector<RegKey>& Keys() const { return keys_; }
  // The keys for changing their values; their names and places belong to the document.
  std::span<RegKey> Keys() { return keys_; }
  // The full path of a key of this document: its names from the root down, joined by "\".
  std::string PathOf(const RegKey& key) const;

  // The key of a path ("HKEY_CURRENT_USER\Software\..."; empty components are dropped).
  RegKey* FindKey(std::string_view path);
  const RegKey* FindKey(std::string_view path) const;
  // Finds the key or creates it, and every missing key above it, at the end. A new key takes the
  // spelling the keys above it already have. nullptr, creating nothing, for an empty path or one
  // beyond the bounds above.
  RegKey* CreateKey(std::string_view path);

 private:
  // The keys directly below parent, by the hash of their names; equal hashes are told apart by name.
  std::size_t FindChild(std::size_t parent, std::string_view name) const;

  std::vector<RegKey> keys_;
  std::unordered_multimap<std::uint64_t, std::size_t> children_;
};

// The header line every store file starts with.
inline constexpr std::string_view kRegFileHeader = "REGEDIT4";

// Reads the registry's export text ("REGEDIT4", "[key]" sections, "name"="text", dword:,
// hex: and hex(N): lines with "\" continuations). Never fails: unreadable lines are skipped
// and mark the document damaged, and so do key paths beyond the bounds above (with the values
// under them). Time and memory grow in proportion to the text's length.
RegDocument ParseRegText(std::string_view text);

// Writes the document in the same text form; ParseRegText reads it back unchanged. A key without
// values whose first key below comes right after it gets no section of its own: that key's section
// implies it. Text values that are not UTF-8 are written as hex(1), so that the file stays UTF-8
// text and the bytes come back exactly.
std::string FormatRegText(const RegDocument& document);

// Whether a value or key name fits the text (it holds no line break). The store refuses others.
bool WritableRegName(std::string_view name);

// A key path made canonical: components split at "\", empty components dropped.
std::string NormalizeKeyPath(std::string_view path);

}  // namespace plv
