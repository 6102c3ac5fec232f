/*
 * Reads and writes the registry's export text as a RegDocument tree. ParseRegText splits the text
 * into lines and checks the header. For each "[path]" section it gets the key through CreateKey
 * and appends the value lines that follow to that key, decoding quoted, dword and hex data;
 * duplicate names are merged at the end. Keys sit in one vector and each holds its parent's index.
 * A hash multimap keyed by parent and case-folded name finds children, so a path is looked up one
 * component at a time. FormatRegText walks the vector in order and rebuilds each key's path with
 * PathOf.
 */
#include "platform/reg_file.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/ascii_case.h"
#include "platform/locale_text.h"

namespace plv {

namespace {

// Strips blanks and the carriage return of a CRLF line end; TrimLeft leaves carriage returns
// alone.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The physical lines of the text, without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A text ending in a line break yields no empty last line, since the loop stops once the text is
  // empty.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(TrimRight(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The first '"' or '\\' from pos on (find_first_of would call memchr once per character).
std::size_t FindQuoteOrBackslash(std::string_view s, std::size_t pos) {
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '"' || s[i] == '\\') return i;
  }
  return std::string_view::npos;
}

// Reads a quoted text at the start of s (escapes \\ and \"). On success s is left after the
// closing quote. An unknown escape is taken literally and reported through *odd.
std::optional<std::string> ReadQuoted(std::string_view& s, bool* odd) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  while (true) {
    const std::size_t stop = FindQuoteOrBackslash(s, i);
    // No closing quote on this line makes the read fail, since a quoted text cannot span lines.
    if (stop == std::string_view::npos) return std::nullopt;
    out.append(s.data() + i, stop - i);
    if (s[stop] == '"') {
      s.remove_prefix(stop + 1);
      return out;
    }
    if (stop + 1 < s.size() && (s[stop + 1] == '\\' || s[stop + 1] == '"')) {
      out += s[stop + 1];
      i = stop + 2;
    } else {
      *odd = true;
      out += '\\';
      i = stop + 1;
    }
  }
}

// Reads comma-separated hex bytes ("01,ff,2a"), allowing blanks around them.
std::optional<std::string> ReadHexBytes(std::string_view s) {
  std::string out;
  s = TrimLeft(TrimRight(s));
  // Empty data is valid and gives no bytes, as in "hex:".
  if (s.empty()) return out;
  while (true) {
    s = TrimLeft(s);
    // Each byte takes exactly two digits. "1,02" fails, and so does a trailing comma, which leaves
    // fewer than two characters.
    if (s.size() < 2) return std::nullopt;
    const int hi = HexDigit(s[0]);
    const int lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    s = TrimLeft(s.substr(2));
    if (s.empty()) return out;
    if (s.front() != ',') return std::nullopt;
    s.remove_prefix(1);
  }
}

std::optional<std::uint32_t> ReadHexNumber(std::string_view s, std::size_t max_digits) {
  // With max_digits 8 the number fits in 32 bits, so n cannot overflow.
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    n = n * 16 + static_cast<std::uint32_t>(d);
  }
  return n;
}

// The data part of a value line, after "=". hex lines may continue over the following lines
// with a trailing "\"; *line is advanced past the lines used.
std::optional<RegValue> ReadValueData(std::string_view data, const std::vector<std::string_view>& lines,
                                      std::size_t* line, bool* odd) {
  RegValue value;
  data = TrimLeft(data);
  if (!data.empty() && data.front() == '"') {
    std::optional<std::string> text = ReadQuoted(data, odd);
    // Anything but blanks after the closing quote makes the line unreadable.
    if (!text || !TrimLeft(data).empty()) return std::nullopt;
    value.type = regString;
    // The stored text keeps its terminating zero, so "ab" is stored as the three bytes a, b, 0.
    value.data = std::move(*text) + '\0';
    return value;
  }
  if (data.substr(0, 6) == "dword:") {
    const std::optional<std::uint32_t> n = ReadHexNumber(data.substr(6), 8);
    if (!n) return std::nullopt;
    value.type = regDword;
    // Little-endian: dword:12345678 is stored as the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((*n >> (8 * i)) & 0xFF);
    return value;
  }
  std::string_view bytes;
  if (data.substr(0, 4) == "hex:") {
    value.type = regBinary;
    bytes = data.substr(4);
  } else if (data.substr(0, 4) == "hex(") {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    // The type is the hex number between "hex(" and "):", so hex(7): gives type 7 and hex(b):
    // gives type 11.
    const std::optional<std::uint32_t> type = ReadHexNumber(data.substr(4, close - 4), 8);
    if (!type) return std::nullopt;
    value.type = *type;
    bytes = data.substr(close + 2);
  } else {
    return std::nullopt;
  }
  std::string joined(bytes);
  // A trailing backslash joins the next line, trimmed on the left. *line moves along with it, so
  // the caller's loop does not read that line again. A backslash on the last line stays in place
  // and makes the bytes unreadable.
  while (!joined.empty() && joined.back() == '\\' && *line + 1 < lines.size()) {
    joined.pop_back();
    joined += TrimLeft(lines[++*line]);
  }
  std::optional<std::string> decoded = ReadHexBytes(joined);
  if (!decoded) return std::nullopt;
  value.data = std::move(*decoded);
  return value;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  while (true) {
    const std::size_t stop = FindQuoteOrBackslash(text, 0);
    out.append(text.substr(0, stop));
    if (stop == std::string_view::npos) break;
    out += '\\';
    out += text[stop];
    text.remove_prefix(stop + 1);
  }
  out += '"';
}

// A text value can be written as "..." when it is one line of UTF-8 text with exactly one zero at
// its end.
bool WritableAsQuotedText(const RegValue& value) {
  // ReadValueData appends exactly one zero to a quoted text, so only data with one zero at its end
  // comes back the same. A line break inside the text would end the line on reading.
  if (value.type != regString || value.data.empty() || value.data.back() != '\0') return false;
  const std::string_view text(value.data.data(), value.data.size() - 1);
  return text.find_first_of(std::string_view("\0\n\r", 3)) == std::string_view::npos && IsValidUtf8(text);
}

void AppendValue(std::string& out, const RegValue& value) {
  static const char kHex[] = "0123456789abcdef";
  // The default value, whose name is empty, is written as @.
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (WritableAsQuotedText(value)) {
    AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
  } else if (value.type == regDword && value.data.size() == 4) {
    out += "dword:";
    // Bytes are written from the highest down, which undoes the little-endian order: 78 56 34 12
    // gives dword:12345678.
    for (int i = 3; i >= 0; --i) {
      const auto b = static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  } else {
    if (value.type == regBinary) {
      out += "hex:";
    } else {
      out += "hex(";
      std::string type;
      std::uint32_t t = value.type;
      // The type is written in hex without leading zeros, so 11 gives hex(b): and 0 gives hex(0):,
      // both of which ReadHexNumber reads back.
      do {
        type.insert(type.begin(), kHex[t & 15]);
        t >>= 4;
      } while (t != 0);
      out += type;
      out += "):";
    }
    // Each byte is written as two lower-case digits, with commas between bytes, all on one line,
    // so no continuation is needed.
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      const auto b = static_cast<unsigned char>(value.data[i]);
      if (i != 0) out += ',';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  out += '\n';
}

// A hash of a key's name that ignores ASCII letter case (FNV-1a), mixed with its parent's index.
std::uint64_t ChildHash(std::size_t parent, std::string_view name) {
  // The parent's index is folded into the FNV-1a offset basis, so equal names under different
  // parents hash apart; roots use kNoParent.
  std::uint64_t h = 14695981039346656037ull ^ static_cast<std::uint64_t>(parent);
  for (char c : name) h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
  return h;
}

// Values named twice in a key (in any letter case) keep the first one's place and the last one's
// content, as an import would have it. Returns whether there were any. Sorting the names once
// brings equal ones together, so a key with many values never compares every pair.
bool MergeDuplicateValues(RegKey& key) {
  std::vector<RegValue>& values = key.values;
  const std::size_t n = values.size();
  if (n < 2) return false;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Stable sorting keeps file order among names that are equal ignoring case, so order[a] is the
  // earliest of its group and order[b - 1] the latest.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return LessIgnoringAsciiCase(values[a].name, values[b].name);
  });
  std::vector<bool> dropped(n, false);
  bool any = false;
  for (std::size_t a = 0; a < n;) {
    std::size_t b = a + 1;
    while (b < n && EqualIgnoringAsciiCase(values[order[a]].name, values[order[b]].name)) ++b;
    // order[a .. b) is one name, in file order.
    if (b - a > 1) {
      // For A=1, b=2, a=3 the result is A=3, b=2: the first takes the last one's type and data,
      // and the rest are dropped.
      RegValue& first = values[order[a]];
      RegValue& last = values[order[b - 1]];
      first.type = last.type;
      first.data = std::move(last.data);
      for (std::size_t i = a + 1; i < b; ++i) dropped[order[i]] = true;
      any = true;
    }
    a = b;
  }
  if (!any) return false;
  std::vector<RegValue> kept;
  for (std::size_t i = 0; i < n; ++i) {
    if (!dropped[i]) kept.push_back(std::move(values[i]));
  }
  values = std::move(kept);
  return true;
}

// The names of a key path, or nothing when the path is empty or beyond the registry's bounds (a
// root and at most kMaxKeyDepth levels below it, names of at most kMaxKeyNameLength characters).
std::optional<std::vector<std::string_view>> KeyNames(std::string_view path) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t end = path.find('\\');
    const std::string_view name = path.substr(0, end);
    if (!name.empty()) {
      // The most a path may hold is a root plus kMaxKeyDepth levels; one more name makes it name
      // no key.
      if (names.size() == kMaxKeyDepth + 1) return std::nullopt;
      std::size_t characters = 0;
      // Characters are counted in CharacterLength steps, not in bytes.
      for (std::size_t pos = 0; pos < name.size(); pos += CharacterLength(name, pos)) {
        if (++characters > kMaxKeyNameLength) return std::nullopt;
      }
      names.push_back(name);
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  // A path made only of separators names nothing.
  if (names.empty()) return std::nullopt;
  return names;
}

}  // namespace

bool WritableRegName(std::string_view name) { return name.find('\n') == std::string_view::npos; }

std::string NormalizeKeyPath(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    const std::size_t end = path.find('\\');
    const std::string_view part = path.substr(0, end);
    if (!part.empty()) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return out;
}

// A linear search that ignores ASCII case and returns the first match.
RegValue* RegKey::FindValue(std::string_view name) {
  for (RegValue& v : values) {
    if (EqualIgnoringAsciiCase(v.name, name)) return &v;
  }
  return nullptr;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  return const_cast<RegKey*>(this)->FindValue(name);
}

std::string RegDocument::PathOf(const RegKey& key) const {
  std::vector<const RegKey*> chain;
  std::size_t length = 0;
  // Follows parent indices up to a root and adds one to each name's length for its separator, so
  // the path needs one allocation. The key must belong to this document.
  for (const RegKey* k = &key;; k = &keys_[k->parent]) {
    chain.push_back(k);
    length += k->name.size() + 1;
    if (k->parent == RegKey::kNoParent) break;
  }
  std::string path;
  path.reserve(length);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += (*it)->name;
  }
  return path;
}

std::size_t RegDocument::FindChild(std::size_t parent, std::string_view name) const {
  // Each entry with the same hash is checked for both parent and name, since different keys can
  // share a hash. kNoParent as the result means there is no such child.
  const auto [first, last] = children_.equal_range(ChildHash(parent, name));
  for (auto it = first; it != last; ++it) {
    const RegKey& k = keys_[it->second];
    if (k.parent == parent && EqualIgnoringAsciiCase(k.name, name)) return it->second;
  }
  return RegKey::kNoParent;
}

// Walks down from the roots (parent kNoParent) one name at a time; a missing name gives nullptr.
// The pointer holds only until a key is created, because keys_ may reallocate.
RegKey* RegDocument::FindKey(std::string_view path) {
  const std::optional<std::vector<std::string_view>> names = KeyNames(path);
  if (!names) return nullptr;
  std::size_t key = RegKey::kNoParent;
  for (const std::string_view name : *names) {
    key = FindChild(key, name);
    if (key == RegKey::kNoParent) return nullptr;
  }
  return &keys_[key];
}

const RegKey* RegDocument::FindKey(std::string_view path) const {
  return const_cast<RegDocument*>(this)->FindKey(path);
}

// New keys are appended after their parent, so a parent's index is always lower than its
// children's, and FormatRegText relies on this order. An existing key keeps its stored spelling
// whatever case the path uses.
RegKey* RegDocument::CreateKey(std::string_view path) {
  const std::optional<std::vector<std::string_view>> names = KeyNames(path);
  if (!names) return nullptr;
  std::size_t key = RegKey::kNoParent;
  for (const std::string_view name : *names) {
    std::size_t child = FindChild(key, name);
    if (child == RegKey::kNoParent) {
      child = keys_.size();
      keys_.push_back(RegKey{std::string(name), key, {}});
      children_.emplace(ChildHash(key, name), child);
    }
    key = child;
  }
  return &keys_[key];
}

RegDocument ParseRegText(std::string_view text) {
  RegDocument doc;
  // A UTF-8 byte order mark at the start is dropped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && TrimLeft(lines[i]).empty()) ++i;
  // The first non-blank line must be a header. If it is not, the document is marked damaged and
  // that line is read as content.
  if (i < lines.size()) {
    const std::string_view header = TrimLeft(lines[i]);
    if (header == kRegFileHeader || header == "Windows Registry Editor Version 5.00") {
      ++i;
    } else {
      doc.damaged = true;
    }
  }

  RegKey* key = nullptr;
  for (; i < lines.size(); ++i) {
    const std::string_view line = TrimLeft(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // A key that cannot be read, and the values under it, are skipped.
      const std::string_view path = line.back() == ']' ? line.substr(1, line.size() - 2) : std::string_view();
      // A path starting with '-' is refused like an unreadable one, and the values under it are
      // skipped.
      key = path.empty() || path.front() == '-' ? nullptr : doc.CreateKey(path);
      if (key == nullptr) doc.damaged = true;
      continue;
    }

    bool odd = false;
    std::string_view rest = line;
    std::optional<std::string> name;
    // @ names the default value, which is stored with an empty name.
    if (rest.front() == '@') {
      name = "";
      rest.remove_prefix(1);
    } else {
      name = ReadQuoted(rest, &odd);
    }
    rest = TrimLeft(rest);
    // A value line that comes before any readable section, has no readable name, or lacks '=' is
    // skipped.
    if (key == nullptr || !name || rest.empty() || rest.front() != '=') {
      doc.damaged = true;
      continue;
    }
    // ReadValueData may advance i past continuation lines.
    std::optional<RegValue> value = ReadValueData(rest.substr(1), lines, &i, &odd);
    if (!value) {
      doc.damaged = true;
      continue;
    }
    // A value with an unknown escape is kept, but the document is marked damaged.
    if (odd) doc.damaged = true;
    value->name = std::move(*name);
    key->values.push_back(std::move(*value));
  }
  // Merging waits until every line is read, so a name repeated in a later section of the same key
  // is merged too.
  for (RegKey& k : doc.Keys()) {
    if (MergeDuplicateValues(k)) doc.damaged = true;
  }
  return doc;
}

std::string FormatRegText(const RegDocument& document) {
  const std::vector<RegKey>& keys = document.Keys();
  std::string out;
  // An estimate of the size: three characters per data byte covers the "xx," hex form, plus room
  // for names and punctuation.
  std::size_t size = 64;
  for (const RegKey& key : keys) {
    size += key.name.size() + 8;
    for (const RegValue& value : key.values) size += value.name.size() + 3 * value.data.size() + 16;
  }
  out.reserve(size);
  out += kRegFileHeader;
  out += '\n';
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const RegKey& key = keys[i];
    // Implied by the section of the key below it that follows, as reading that section creates it.
    if (key.values.empty() && i + 1 < keys.size() && keys[i + 1].parent == i) continue;
    out += "\n[";
    out += document.PathOf(key);
    out += "]\n";
    for (const RegValue& value : key.values) {
      // Values whose names hold a line break are left out, since they cannot be written on one
      // line.
      if (WritableRegName(value.name)) AppendValue(out, value);
    }
  }
  return out;
}

}  // namespace plv
