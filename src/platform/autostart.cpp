/*
 * Stores named start values as desktop entry files in one folder. Set writes an entry whose Exec
 * line runs the value's command line and that also keeps the raw text under the run-value key.
 * Query returns that raw text, or the unescaped Exec line when the key is missing, and Delete
 * unlinks the file. Each operation first makes sure the folder exists, and entries marked hidden
 * or switched off count as absent.
 */
#include "platform/autostart.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_ops.h"

namespace plv {

namespace {

constexpr std::string_view kEntrySuffix = ".desktop";
constexpr std::string_view kRunValueKey = "X-Corvantix-Run-Value";

// Escapes a text as the value of a desktop entry key.
std::string EscapeDesktopValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

std::string UnescapeDesktopValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing after it to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps both characters, so "\q" stays "\q".
      default: out += '\\'; out += text[i];
    }
  }
  return out;
}

// Splits a command line into arguments; a quoted argument is marked so that it stays quoted.
struct Argument {
  std::string text;
  bool quoted = false;
};

// Quotes toggle a quoted span and are dropped from the text, and blanks end an argument only
// outside quotes. So "a b"c is one argument, a bc, marked quoted. An unclosed quote runs to the
// end of the line.
std::vector<Argument> SplitCommandLine(std::string_view line) {
  std::vector<Argument> args;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    Argument arg;
    bool in_quotes = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        in_quotes = !in_quotes;
        arg.quoted = true;
      } else if (!in_quotes && (c == ' ' || c == '\t')) {
        break;
      } else {
        arg.text += c;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

bool NeedsQuotes(const Argument& arg) {
  return arg.quoted || arg.text.empty() || arg.text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

struct EntryFields {
  bool present = false;
  bool hidden = false;
  bool switched_off = false;
  std::optional<std::string> exec;
  std::optional<std::string> run_value;

  bool StartsNothing() const { return hidden || switched_off; }
};

// Only keys in the [Desktop Entry] group count, and a file that cannot be read leaves present
// false. A trailing "\r" is dropped, spaces around "=" are trimmed, and a later duplicate key
// overrides an earlier one.
EntryFields ReadEntry(const std::string& path) {
  EntryFields fields;
  std::string text;
  if (ReadWholeFile(path, &text) != 0) return fields;
  fields.present = true;
  bool in_main_group = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!in_main_group || eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (key == "Exec") fields.exec = UnescapeDesktopValue(value);
    if (key == kRunValueKey) fields.run_value = UnescapeDesktopValue(value);
    if (key == "Hidden") fields.hidden = value == "true";
    // GNOME's session settings switch an entry off this way instead of deleting it.
    if (key == "X-GNOME-Autostart-enabled") fields.switched_off = value == "false";
  }
  return fields;
}

bool ValidEntryName(std::string_view name) {
  // The three-byte view keeps the NUL byte in the searched set, so names holding "/", a newline or
  // NUL are refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::string DesktopExecFromCommandLine(std::string_view command_line) {
  std::string exec;
  for (const Argument& arg : SplitCommandLine(command_line)) {
    if (!exec.empty()) exec += ' ';
    if (!NeedsQuotes(arg)) {
      exec += arg.text;
      continue;
    }
    exec += '"';
    for (char c : arg.text) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
      exec += c;
    }
    exec += '"';
  }
  std::string with_percents;
  for (char c : exec) {
    with_percents += c;
    // The percent signs are doubled after quoting. Example: the line app "my file" 50% gives app
    // "my file" 50%%.
    if (c == '%') with_percents += '%';
  }
  return EscapeDesktopValue(with_percents);
}

std::string AutostartFolder::EntryPath(std::string_view name) const {
  if (!ValidEntryName(name)) return {};
  const std::string wanted = std::string(name) + std::string(kEntrySuffix);
  const std::string exact = folder_ + "/" + wanted;
  // An exact name is tried first. Otherwise the folder is scanned for a name equal ignoring ASCII
  // case, and the first one readdir returns wins. With no match, the exact path is returned, so
  // Set creates that file.
  if (access(exact.c_str(), F_OK) == 0) return exact;
  if (DIR* dir = opendir(folder_.c_str())) {
    std::string found;
    while (const dirent* entry = readdir(dir)) {
      if (EqualIgnoringAsciiCase(entry->d_name, wanted)) {
        found = folder_ + "/" + entry->d_name;
        break;
      }
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  return exact;
}

StoreResult AutostartFolder::Query(std::string_view name, std::optional<RegValue>* value) const {
  value->reset();
  if (MakeFolders(folder_) != 0) return StoreResult::kKeyUnavailable;
  const std::string path = EntryPath(name);
  if (path.empty()) return StoreResult::kDone;
  const EntryFields fields = ReadEntry(path);
  if (!fields.present || fields.StartsNothing()) return StoreResult::kDone;
  // The kept run value comes before Exec, so Query returns the exact text Set wrote rather than
  // the re-quoted command.
  const std::optional<std::string>& text = fields.run_value ? fields.run_value : fields.exec;
  if (!text) return StoreResult::kDone;
  *value = RegValue{std::string(name), regString, *text + '\0'};
  return StoreResult::kDone;
}

StoreResult AutostartFolder::Set(const RegValue& value) const {
  // A folder this user may not change is a key that cannot be opened for writing.
  if (MakeFolders(folder_) != 0 || access(folder_.c_str(), W_OK) != 0) return StoreResult::kKeyUnavailable;
  const std::string path = EntryPath(value.name);
  // An invalid name or a type other than the two text types is refused before anything is written.
  if (path.empty() || (value.type != regString && value.type != regExpandString)) return StoreResult::kWriteRefused;
  // The text is cut at the first NUL, matching the trailing NUL that Query appends.
  const std::string text = value.data.substr(0, value.data.find('\0'));
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + EscapeDesktopValue(value.name) + "\n";
  entry += "Exec=" + DesktopExecFromCommandLine(text) + "\n";
  entry += std::string(kRunValueKey) + "=" + EscapeDesktopValue(text) + "\n";
  const std::string temp = path + ".new-" + std::to_string(getpid());
  if (ReplaceFile(path, temp, entry, 0644, false) != 0) return StoreResult::kWriteRefused;
  return StoreResult::kDone;
}

StoreResult AutostartFolder::Delete(std::string_view name, bool* deleted) const {
  *deleted = false;
  if (MakeFolders(folder_) != 0 || access(folder_.c_str(), W_OK) != 0) return StoreResult::kKeyUnavailable;
  const std::string path = EntryPath(name);
  if (path.empty()) return StoreResult::kDone;
  const EntryFields fields = ReadEntry(path);
  // A hidden or switched-off entry counts as absent and is left on disk. deleted reports only
  // whether the unlink succeeded, and the result is kDone either way.
  if (!fields.present || fields.StartsNothing()) return StoreResult::kDone;
  *deleted = unlink(path.c_str()) == 0;
  return StoreResult::kDone;
}

}  // namespace plv
