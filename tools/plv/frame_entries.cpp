/*
 * Converts between a frame's display name and its package file name: one way turns spaces into
 * dashes and adds ".plv", the other way turns dashes back into spaces and capitalises each word.
 */
#include "frame_entries.h"

#include <cctype>

namespace plv::tool {

namespace {

// Cuts the extension: from the last "." when it comes after the last "/".
std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// The cast to unsigned char keeps toupper defined for bytes above 127.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string DisplayNameToFrameFile(const std::string& display_name) {
  std::string file = WithoutExtension(display_name) + ".plv";
  for (char& c : file) {
    if (c == ' ') c = '-';
  }
  return file;
}

std::string FrameFileToDisplayName(const std::string& file_name) {
  std::string name = WithoutExtension(file_name);
  for (char& c : name) {
    if (c == '-') c = ' ';
  }
  for (std::size_t p = 0; p + 1 < name.size(); ++p) {
    if (name[p] == ' ') name[p + 1] = Upper(name[p + 1]);
  }
  if (!name.empty()) name[0] = Upper(name[0]);
  return name;
}

}  // namespace plv::tool
