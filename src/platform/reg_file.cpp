#include "platform/reg_file.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace plv {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
  if (s.empty()) return out;
  while (true) {
    s = TrimLeft(s);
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
    if (!text || !TrimLeft(data).empty()) return std::nullopt;
    value.type = regString;
    value.data = std::move(*text) + '\0';
    return value;
  }
  if (data.substr(0, 6) == "dword:") {
    const std::optional<std::uint32_t> n = ReadHexNumber(data.substr(6), 8);
    if (!n) return std::nullopt;
    value.type = regDword;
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
    const std::optional<std::uint32_t> type = ReadHexNumber(data.substr(4, close - 4), 8);
    if (!type) return std::nullopt;
    value.type = *type;
    bytes = data.substr(close + 2);
  } else {
    return std::nullopt;
  }
  std::string joined(bytes);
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

// A text value can be written as "..." when it is one line of text with exactly one zero at its end.
bool WritableAsQuotedText(const RegValue& value) {
  if (value.type != regString || value.data.empty() || value.data.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    const char c = value.data[i];
    if (c == '\0' || c == '\n' || c == '\r') return false;
  }
  return true;
}

void AppendValue(std::string& out, const RegValue& value) {
  static const char kHex[] = "0123456789abcdef";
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
      do {
        type.insert(type.begin(), kHex[t & 15]);
        t >>= 4;
      } while (t != 0);
      out += type;
      out += "):";
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      const auto b = static_cast<unsigned char>(value.data[i]);
      if (i != 0) out += ',';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  out += '\n';
}

// A hash of a name that ignores ASCII letter case (FNV-1a).
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
  return h;
}

// Values named twice in a key (in any letter case) keep the first one's place and the later
// one's content, as an import would have it. Returns whether there were any. Names are compared
// by hash first, so a key with many values costs one sort, not a comparison of every pair.
bool MergeDuplicateValues(RegKey& key) {
  const std::size_t n = key.values.size();
  if (n < 2) return false;
  std::vector<std::pair<std::uint64_t, std::size_t>> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = {NameHash(key.values[i].name), i};
  std::sort(order.begin(), order.end());
  std::vector<bool> dropped;
  for (std::size_t a = 0; a < n;) {
    std::size_t b = a + 1;
    while (b < n && order[b].first == order[a].first) ++b;
    // order[a .. b) share a hash; merge the equal names among them into the first in file order.
    for (std::size_t i = a; i < b; ++i) {
      const std::size_t first = order[i].second;
      if (!dropped.empty() && dropped[first]) continue;
      for (std::size_t j = i + 1; j < b; ++j) {
        const std::size_t later = order[j].second;
        if ((dropped.empty() || !dropped[later]) && SameName(key.values[first].name, key.values[later].name)) {
          if (dropped.empty()) dropped.assign(n, false);
          dropped[later] = true;
        }
      }
    }
    a = b;
  }
  if (dropped.empty()) return false;
  // The last of each group of equal names gives the content; the first keeps the place.
  std::vector<RegValue> kept;
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i]) {
      for (RegValue& k : kept) {
        if (SameName(k.name, key.values[i].name)) {
          k.type = key.values[i].type;
          k.data = std::move(key.values[i].data);
        }
      }
    } else {
      kept.push_back(std::move(key.values[i]));
    }
  }
  key.values = std::move(kept);
  return true;
}

}  // namespace

bool WritableRegName(std::string_view name) { return name.find('\n') == std::string_view::npos; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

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

RegValue* RegKey::FindValue(std::string_view name) {
  for (RegValue& v : values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  return const_cast<RegKey*>(this)->FindValue(name);
}

RegKey* RegDocument::FindKey(std::string_view path) {
  for (RegKey& k : keys) {
    if (SameName(k.path, path)) return &k;
  }
  return nullptr;
}

const RegKey* RegDocument::FindKey(std::string_view path) const {
  return const_cast<RegDocument*>(this)->FindKey(path);
}

RegKey& RegDocument::CreateKey(std::string_view path) {
  if (RegKey* existing = FindKey(path)) return *existing;
  // Parents first, so that the text lists a tree from its root down; a new key takes the
  // spelling its parent already has. The roots themselves always exist and get no section.
  std::string full(path);
  const std::size_t cut = path.rfind('\\');
  if (cut != std::string_view::npos && path.substr(0, cut).find('\\') != std::string_view::npos) {
    full = CreateKey(path.substr(0, cut)).path + std::string(path.substr(cut));
  }
  keys.push_back(RegKey{std::move(full), {}});
  return keys.back();
}

RegDocument ParseRegText(std::string_view text) {
  RegDocument doc;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && TrimLeft(lines[i]).empty()) ++i;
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
      key = nullptr;
      const std::string path = line.back() == ']' ? NormalizeKeyPath(line.substr(1, line.size() - 2)) : "";
      if (path.empty() || path.front() == '-') {
        doc.damaged = true;
        continue;
      }
      key = &doc.CreateKey(path);
      continue;
    }

    bool odd = false;
    std::string_view rest = line;
    std::optional<std::string> name;
    if (rest.front() == '@') {
      name = "";
      rest.remove_prefix(1);
    } else {
      name = ReadQuoted(rest, &odd);
    }
    rest = TrimLeft(rest);
    if (key == nullptr || !name || rest.empty() || rest.front() != '=') {
      doc.damaged = true;
      continue;
    }
    std::optional<RegValue> value = ReadValueData(rest.substr(1), lines, &i, &odd);
    if (!value) {
      doc.damaged = true;
      continue;
    }
    if (odd) doc.damaged = true;
    value->name = std::move(*name);
    key->values.push_back(std::move(*value));
  }
  for (RegKey& k : doc.keys) {
    if (MergeDuplicateValues(k)) doc.damaged = true;
  }
  return doc;
}

std::string FormatRegText(const RegDocument& document) {
  std::string out;
  std::size_t size = 64;
  for (const RegKey& key : document.keys) {
    size += key.path.size() + 8;
    for (const RegValue& value : key.values) size += value.name.size() + 3 * value.data.size() + 16;
  }
  out.reserve(size);
  out += kRegFileHeader;
  out += '\n';
  for (const RegKey& key : document.keys) {
    out += "\n[";
    out += key.path;
    out += "]\n";
    for (const RegValue& value : key.values) {
      if (WritableRegName(value.name)) AppendValue(out, value);
    }
  }
  return out;
}

}  // namespace plv
