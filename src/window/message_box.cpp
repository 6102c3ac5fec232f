/*
 * Shows the program's one-button message boxes. Show picks the caption and turns CRLF into line
 * feeds for the box text. A sink set through SetMessageSink takes every message and no box
 * appears. Without a QApplication, or with PLV_ECHO_MESSAGES set, the text also goes to stderr;
 * without a QApplication no box is shown.
 */
#include "window/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include "app/program_folders.h"

namespace plv {

namespace {

// A function-local static, so Show and SetMessageSink share one sink that exists from its first
// use; an empty std::function tests false.
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

// Texts break their lines with carriage return and line feed, as message boxes everywhere take
// them; here a line feed alone breaks a line.
std::string WithLineFeeds(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR right before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

void Show(MessageKind kind, const std::string& message) {
  const std::string text = WithLineFeeds(message);
  const std::string caption = kind == MessageKind::kInformation ? std::string("Information") : AppTitle();
  if (Sink()) {
    Sink()(kind, caption, message);
    return;
  }
  if (std::getenv("PLV_ECHO_MESSAGES") != nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "message box [%s]: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  const QMessageBox::Icon icon = kind == MessageKind::kError         ? QMessageBox::Critical
                                 : kind == MessageKind::kInformation ? QMessageBox::Information
                                                                     : QMessageBox::NoIcon;
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

std::string WithFullStop(std::string_view text) {
  std::string result(text);
  // Bytes compare unsigned, so a UTF-8 final byte (above 0x7F) gets a full stop, while "!" or ")"
  // (below '.') do not.
  if (!result.empty() && static_cast<unsigned char>(result.back()) > '.') result += '.';
  return result;
}

void ShowMessage(const std::string& text) { Show(MessageKind::kPlain, text); }
void ShowInformation(const std::string& text) { Show(MessageKind::kInformation, text); }
void ShowErrorMessage(const std::string& text) { Show(MessageKind::kError, WithFullStop(text)); }

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

}  // namespace plv
