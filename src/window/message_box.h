#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plv {

// The program's message boxes, each with one OK button.
enum class MessageKind {
  kPlain,        // caption AppTitle, no icon
  kInformation,  // caption "Information", the information icon
  kError,        // caption AppTitle, the error icon: what the central error handler shows
};

void ShowMessage(const std::string& text);
void ShowInformation(const std::string& text);
// Shows an error's text with a full stop appended by the rule of WithFullStop.
void ShowErrorMessage(const std::string& text);

// Appends "." when the code of the text's last character is greater than that of ".":
// "File not found" gets its full stop, a text ending in ")" or "." stays as it is.
std::string WithFullStop(std::string_view text);

// Receives every message instead of a box, for tests. An empty sink restores the boxes.
using MessageSink = std::function<void(MessageKind kind, const std::string& caption, const std::string& text)>;
void SetMessageSink(MessageSink sink);

// With the environment variable PLV_ECHO_MESSAGES set, each box is also written to stderr as
// "message box [CAPTION]: TEXT" before it is shown, so that a test driving the real program
// can read what the box says.

}  // namespace plv
