#pragma once

#include <string>

namespace plv {

// A frame is listed in the Frame menu, and stored as the current frame, under its display name;
// its package file name is the display name with spaces written as "-" and the extension ".plv".
// "sunny-beach.plv" is listed as "Sunny Beach", which leads back to "Sunny-Beach.plv" (the
// package is then found without regard to letter case).

// The extension cut (from the last "." after the last "/", "\" or ":"), every "-" a space, then
// CapitalizeWords.
std::string FrameFileToDisplayName(const std::string& FileName);

// The extension replaced by ".plv", then every space a "-". Letter case stays as it is.
std::string DisplayNameToFrameFile(const std::string& DisplayName);

// Upper-cases the first character and every character that follows a space (code 32; no other
// blank counts), each by the user's locale; nothing is lower-cased. "old oak  TREE" gives
// "Old Oak  TREE".
std::string CapitalizeWords(const std::string& Text);

}  // namespace plv
