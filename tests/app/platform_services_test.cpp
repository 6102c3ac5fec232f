/*
 * Tests the platform helpers: path and year texts, the OS version classifier, user folders found
 * through XDG user-dirs settings, and launching URLs and mail through xdg-open. TempHome gives
 * each test a fresh home and config tree. FakeOpener puts a recording script ahead of PATH, so
 * launches can be inspected without opening anything. The ProgramFolders tests derive the title
 * and folders from the program path given to SetProgramIdentity.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/platform_services.h"
#include "app/program_folders.h"
#include "platform/launch.h"
#include "support/temp_home.h"

namespace plv {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

// Despite the name, the separator added is '/'. An empty path stays empty instead of becoming "/".
TEST(PlatformServices, WithTrailingBackslashAddsExactlyOneSlash) {
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("/"), "/");
  EXPECT_EQ(WithTrailingBackslash("/home/u"), "/home/u/");
  EXPECT_EQ(WithTrailingBackslash("/home/u/"), "/home/u/");
  EXPECT_EQ(WithTrailingBackslash("C:"), "C:/");
}

TEST(PlatformServices, YearRange) {
  EXPECT_EQ(YearRange(2006, 2006), "2006");
  EXPECT_EQ(YearRange(2006, 2011), "2006-2011");
  // A start year after the end gives the start alone. With one argument the end year isn't fixed,
  // so only the prefix and the length are checked.
  EXPECT_EQ(YearRange(2030, 2026), "2030");
  const std::string now = YearRange(2006);
  EXPECT_EQ(now.rfind("2006-20", 0), 0u) << now;
  EXPECT_EQ(now.size(), 9u) << now;
}

TEST(PlatformServices, OsVersionClassRowByRow) {
  const struct {
    std::uint32_t platform, major, minor;
    const char* service_pack;
    int expected;
  } rows[] = {
      {1, 4, 0, "", 0},        {1, 4, 10, "", 1},       {1, 4, 10, " B ", 1},     {1, 4, 10, " A ", 2},
      {1, 4, 10, "A", 1},      {1, 4, 90, "", 4},       {1, 4, 20, "", -1},       {1, 5, 0, "", -1},
      {2, 3, 51, "", 3},       {2, 4, 0, "SP6", 3},     {2, 5, 0, "", 5},         {2, 5, 1, "SP2", 6},
      {2, 5, 2, "", 7},        {2, 5, 3, "", -1},       {2, 6, 0, "", 8},         {2, 6, 2, "", 8},
      {2, 6, 3, "", 8},        {2, 7, 0, "", -1},       {2, 10, 0, "", -1},       {0, 3, 1, "", -1},
      {3, 6, 2, "", -1},
  };
  // Each row fills an OsVersionRecord with major, minor, 0, platform and service pack, and expects
  // a class, or -1 where none applies. On platform 1 at 4.10 the pack " A " yields 2, while "A"
  // without blanks yields 1.
  for (const auto& r : rows) {
    const OsVersionRecord record{r.major, r.minor, 0, r.platform, r.service_pack};
    EXPECT_EQ(OsVersionClass(record), r.expected)
        << "platform " << r.platform << ", " << r.major << "." << r.minor << " '" << r.service_pack << "'";
  }
  EXPECT_EQ(OsVersionClass(), 8);  // this system reports 6.2 on the NT platform
}

TEST(PlatformServices, AppVersionComesFromTheBuild) { EXPECT_EQ(GetAppVersion(), "1.8.0.0"); }

// Each row creates desktop, documents and pictures one after another. With none present the answer
// is empty; after that it moves to the latest folder, since pictures outranks documents, which
// outranks desktop. The second row takes the names from user-dirs.dirs, where $HOME stands for the
// temporary root.
TEST(PlatformServices, PicturesFolderFallsBackToDocumentsThenDesktop) {
  const struct {
    const char* settings;  // user-dirs.dirs, or nullptr for none
    const char* desktop;
    const char* documents;
    const char* pictures;
  } rows[] = {
      {nullptr, "Desktop", "Documents", "Pictures"},  // the user-dirs defaults
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "Schreibtisch", "Dokumente", "Bilder"},
  };
  for (const auto& r : rows) {
    TempHome home;
    if (r.settings != nullptr) WriteFile(home.ConfigHome() + "/user-dirs.dirs", r.settings);
    EXPECT_EQ(PicturesFolder(), "") << r.pictures << ": none exists";
    for (const char* folder : {r.desktop, r.documents, r.pictures}) {
      mkdir((home.Root() + "/" + folder).c_str(), 0700);
      EXPECT_EQ(PicturesFolder(), home.Root() + "/" + folder);
    }
  }
  // Settings that name the pictures folder "not used" pass over it.
  TempHome home;
  for (const char* folder : {"Documents", "Pictures"}) mkdir((home.Root() + "/" + folder).c_str(), 0700);
  WriteFile(home.ConfigHome() + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  EXPECT_EQ(PicturesFolder(), home.Root() + "/Documents");
}

TEST(PlatformServices, RoamingAppDataFolderIsTheDataHome) {
  TempHome home;
  // Expected at the default .local/share below the temporary root.
  EXPECT_EQ(RoamingAppDataFolder(), home.Root() + "/.local/share");
}

// Replaces xdg-open on PATH by a script that records its arguments, one a line.
class FakeOpener {
 public:
  // The script writes to a .part file and then renames it, so Arguments never reads a half-written
  // log. PATH is prefixed, not replaced, so /bin/sh and mv are still found; the destructor
  // restores it.
  explicit FakeOpener(const TempHome& home) : log_(home.Root() + "/opened.txt") {
    const std::string bin = home.Root() + "/bin";
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log_ +
                                     ".part'\nmv '" + log_ + ".part' '" + log_ + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
  }
  ~FakeOpener() { setenv("PATH", old_path_.c_str(), 1); }

  // The arguments of the call, once the detached opener has run.
  std::string Arguments() const {
    // Polls up to 500 times at 10 ms, about 5 s, because the opener runs detached and may finish
    // after ShellOpen returns.
    for (int i = 0; i < 500 && !Exists(log_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(log_);
  }

 private:
  std::string log_;
  std::string old_path_;
};

TEST(PlatformServices, ShellOpenPassesTheTargetAsOneArgumentWithoutAShell) {
  TempHome home;
  FakeOpener opener(home);
  int messages = 0;
  SetProcessMessagesHandler([&messages] { ++messages; });
  // The target holds blanks, quotes, '&', ';' and a $(...) command. The script receives it as one
  // argument, and no file named pwned appears, so no shell read it. ShellOpen runs the messages
  // handler once.
  ShellOpen("https://example.org/a b?x=1&y=$(touch pwned);'q'");
  SetProcessMessagesHandler(nullptr);
  EXPECT_EQ(opener.Arguments(), "https://example.org/a b?x=1&y=$(touch pwned);'q'\n");
  EXPECT_EQ(messages, 1);
  EXPECT_FALSE(Exists("pwned"));
}

TEST(PlatformServices, ComposeMailBuildsTheMailtoTextUnescaped) {
  // MailtoText escapes nothing: blanks, '&' and '?' go into the text as they are, and an empty
  // address leaves "mailto:?".
  EXPECT_EQ(MailtoText("", "Pale Lumen Vista...", "https://example.org/plv"),
            "mailto:?subject=Pale Lumen Vista...&Body=https://example.org/plv");
  EXPECT_EQ(MailtoText("", "", ""), "mailto:?subject=&Body=");
  TempHome home;
  FakeOpener opener(home);
  ComposeMail("support@example.org", "Hi & hello?", "a b");
  EXPECT_EQ(opener.Arguments(), "mailto:support@example.org?subject=Hi & hello?&Body=a b\n");
}

// Without an opener the launch reports its failure, and ShellOpen lets it go unnoticed: no error,
// and the pending messages ran once all the same.
TEST(PlatformServices, ShellOpenWithoutAnOpenerGoesUnnoticed) {
  TempHome home;
  const char* path = std::getenv("PATH");
  const std::string old_path = path != nullptr ? path : "";
  // With no opener on PATH, OpenWithDesktop reports false. ShellOpen swallows that failure but
  // still runs the handler once.
  setenv("PATH", (home.Root() + "/empty").c_str(), 1);
  int messages = 0;
  SetProcessMessagesHandler([&messages] { ++messages; });
  EXPECT_FALSE(OpenWithDesktop("https://example.org/"));
  EXPECT_NO_THROW(ShellOpen("https://example.org/"));
  SetProcessMessagesHandler(nullptr);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(messages, 1);
}

TEST(ProgramFolders, AppTitleIsTheFileNameCutAtItsFirstDot) {
  // The title is the file name up to its first dot, with the first letter kept and the rest
  // lowercased, so ABC.DEF.bin gives Abc. Dots in folder names don't count.
  EXPECT_EQ(AppTitleOf("/opt/plv/PaleLumenVista"), "Palelumenvista");
  EXPECT_EQ(AppTitleOf("/x/PaleLumenVista.exe"), "Palelumenvista");
  EXPECT_EQ(AppTitleOf("/x.y/ABC.DEF.bin"), "Abc");
  EXPECT_EQ(AppTitleOf("PLV"), "Plv");
  EXPECT_EQ(AppTitleOf("plv"), "plv");  // the first character keeps its case
}

TEST(ProgramFolders, TheDataFolderIsCreatedBelowTheRoamingFolder) {
  TempHome home;
  SetProgramIdentity("/opt/plv/PaleLumenVista");
  // AppFolder is the program path's folder, with its trailing slash.
  EXPECT_EQ(AppFolder(), "/opt/plv/");
  EXPECT_EQ(AppTitle(), "Palelumenvista");
  ASSERT_TRUE(EstablishAppDataFolder());
  // Frames and Images are only named below the data folder. EstablishAppDataFolder creates the
  // data folder alone.
  const std::string data = home.Root() + "/.local/share/Corvantix/Pale Lumen Vista/";
  EXPECT_EQ(AppDataFolder(), data);
  EXPECT_EQ(FramesFolder(), data + "Frames/");
  EXPECT_EQ(ImagesFolder(), data + "Images/");
  struct stat st{};
  EXPECT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_FALSE(Exists(FramesFolder())) << "only the data folder is created";
  EXPECT_FALSE(Exists(ImagesFolder()));
}

TEST(ProgramFolders, AFolderThatCannotBeCreatedFails) {
  TempHome home;
  // A plain file where a parent folder belongs makes the creation fail, and the call returns false
  // instead of throwing.
  WriteFile(home.Root() + "/.local/share/Corvantix", "a file where the folder belongs");
  EXPECT_FALSE(EstablishAppDataFolder());
}

}  // namespace
}  // namespace plv
