/*
 * Keeps the program's message-pump handler in a function-local std::function. It runs that handler
 * before handing a target or a mailto text to the desktop opener.
 */
#include "app/platform_services.h"
#include "platform/launch.h"

namespace plv {

namespace {

std::function<void()>& MessagesHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void ProcessMessages() {
  // Until SetProcessMessagesHandler has run, the handler is empty and this call does nothing.
  if (MessagesHandler()) MessagesHandler()();
}

void SetProcessMessagesHandler(std::function<void()> handler) { MessagesHandler() = std::move(handler); }

void ShellOpen(const std::string& Target) {
  ProcessMessages();
  OpenWithDesktop(Target);
}

std::string MailtoText(const std::string& Address, const std::string& Subject, const std::string& Body) {
  return "mailto:" + Address + "?subject=" + Subject + "&Body=" + Body;
}

void ComposeMail(const std::string& Address, const std::string& Subject, const std::string& Body) {
  ProcessMessages();
  OpenWithDesktop(MailtoText(Address, Subject, Body));
}

}  // namespace plv
