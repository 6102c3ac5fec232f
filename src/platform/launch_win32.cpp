#include "platform/launch.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text.h"

namespace plv {

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it has blanks
// or quotes, backslashes doubled where they precede a quote.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

bool ShellExecuteSucceeded(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring parameters;
  for (const std::string& argument : arguments) {
    if (!parameters.empty()) parameters += L' ';
    parameters += QuotedArgument(Widen(argument));
  }
  return ShellExecuteSucceeded(
      ShellExecuteW(nullptr, L"open", Widen(program).c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
}

bool OpenWithDesktop(const std::string& target) {
  // No verb: the default action of the document or address.
  return ShellExecuteSucceeded(ShellExecuteW(nullptr, nullptr, Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace plv
