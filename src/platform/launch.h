#pragma once

#include <string>
#include <vector>

namespace plv {

// Starts a program found on PATH with the given arguments, passed as they are (no shell reads
// them), and does not wait for it: the program runs on after this one ends. Returns false when
// the program cannot be found or started.
bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments);

// Opens a document or address with the desktop's default program (xdg-open).
bool OpenWithDesktop(const std::string& target);

}  // namespace plv
