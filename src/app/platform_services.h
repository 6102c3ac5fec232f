#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/os_version.h"
#include "platform/unscramble_text.h"

namespace plv {

// Small stateless services over the operating system and a few text shapes.

// Path with exactly one trailing separator ("\" on Windows, "/" on Linux) added when it lacks
// one; empty stays empty.
std::string WithTrailingBackslash(std::string_view Path);

// "2006" during 2006, "2006-2011" during 2011: FirstYear, and the current local year after a
// dash when FirstYear is earlier.
std::string YearRange(int FirstYear);
std::string YearRange(int FirstYear, int CurrentYear);

// The user's roaming application data folder without a trailing separator; empty when unknown.
// Linux: $XDG_DATA_HOME, by default ~/.local/share. Windows: the shell's CSIDL_APPDATA.
std::string RoamingAppDataFolder();

// The first of the user's pictures, documents and desktop folders; empty when none is. Linux:
// the first that exists, each as the user-dirs settings name it or else by its default
// ($HOME/Pictures, $HOME/Documents, $HOME/Desktop). Windows: the first the shell names.
std::string PicturesFolder();

// Opens a web address or document with the desktop's default program. Pending window messages
// run once first; a failure (no handler) goes unnoticed.
void ShellOpen(const std::string& Target);

// Opens a new mail in the user's mail program: "mailto:" + Address + "?subject=" + Subject +
// "&Body=" + Body, nothing escaped. Pending window messages run once first; failures go unnoticed.
void ComposeMail(const std::string& Address, const std::string& Subject, const std::string& Body);
std::string MailtoText(const std::string& Address, const std::string& Subject, const std::string& Body);

// The class of the system's version, -1 to 8 (8: version 6.x of the NT family and this system).
int OsVersionClass();
int OsVersionClass(const OsVersionRecord& record);

// The program's four-part version, "1.8.0.0".
std::string GetAppVersion();


// "Let pending window messages run once": the program sets the handler (its event loop); without
// one this does nothing.
void ProcessMessages();
void SetProcessMessagesHandler(std::function<void()> handler);

}  // namespace plv
