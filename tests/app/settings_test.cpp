#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "support/error_text.h"
#include "support/temp_home.h"

namespace plv {
namespace {

using test::ErrorOf;
using test::Exists;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

// The files this process synced to the disk, in order: recorded by the fsync below.
std::vector<std::string>& SyncedFiles() {
  static std::vector<std::string> files;
  return files;
}

// The settings key as the store writes it as a section header, with the letter case SoftWare.
const char kSettingsSection[] = "[HKEY_CURRENT_USER\\SoftWare\\Corvantix\\Pale Lumen Vista\\S]";

// Runs f in a child process and returns the child's pid.
template <typename F>
pid_t Spawn(F f) {
  // The child leaves through _exit, which skips the inherited exit handlers and doesn't flush the
  // copied stdio buffers, so the runner's output is not printed twice.
  const pid_t pid = fork();
  if (pid == 0) {
    f();
    _exit(0);
  }
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // The child's exit code, or -1 if a signal ended it or it otherwise did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Settings, FreshUserReadGivesEmptyTextAndCreatesTheKey) {
  TempHome home;
  // Even reading a missing value creates the store with the REGEDIT4 header and the empty settings
  // key.
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "");
  const std::string text = ReadFile(home.UserStore());
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
  EXPECT_NE(text.find(std::string(kSettingsSection) + "\n"), std::string::npos) << text;
  const RegDocument doc = ParseRegText(text);
  EXPECT_FALSE(doc.damaged);
  EXPECT_TRUE(doc.FindKey("HKEY_CURRENT_USER\\SoftWare\\Corvantix\\Pale Lumen Vista\\S")->values.empty());
}

TEST(Settings, WriteReadDeleteWithoutRegardToLetterCase) {
  TempHome home;
  WriteRegString(SettingsKey, "Trans", "mniTrans50");
  // The key is given in another letter case and with a leading backslash, and it still matches.
  EXPECT_EQ(ReadRegString("\\software\\CORVANTIX\\pale lumen vista\\s", "TRANS"), "mniTrans50");
  // Writing under "trans" updates the existing value and keeps the stored name "Trans", as the
  // file check below shows.
  WriteRegString(SettingsKey, "trans", "mniTrans75");
  EXPECT_EQ(ReadRegString(SettingsKey, "Trans"), "mniTrans75");
  EXPECT_NE(ReadFile(home.UserStore()).find("\"Trans\"=\"mniTrans75\""), std::string::npos);
  EXPECT_TRUE(DeleteRegValue(SettingsKey, "TRANS"));
  EXPECT_EQ(ReadRegString(SettingsKey, "Trans"), "");
}

TEST(Settings, DeletingAMissingValueChangesNothing) {
  TempHome home;
  WriteRegString(SettingsKey, "BW", "T");
  const std::string before = ReadFile(home.UserStore());
  // False reports that nothing was deleted, and the file is not rewritten.
  EXPECT_FALSE(DeleteRegValue(SettingsKey, "MsgTips"));
  EXPECT_EQ(ReadFile(home.UserStore()), before);
}

TEST(Settings, TextsAreStoredExactly) {
  TempHome home;
  // Every text reads back unchanged, including blanks, quotes, backslashes, a line break and
  // UTF-8, and the store still parses without damage.
  for (const std::string text : {"", " ", "C:\\Data\\", "a \"quoted\" text", "  lead and trail  ", "33,2999992370605",
                                 "line\nbreak", "\xC3\xA4\xE2\x82\xAC utf-8", "50%"}) {
    WriteRegString(SettingsKey, "BR", text);
    EXPECT_EQ(ReadRegString(SettingsKey, "BR"), text);
  }
  EXPECT_FALSE(ParseRegText(ReadFile(home.UserStore())).damaged);
}

TEST(Settings, NumberStoredForQIsAnInvalidDataType) {
  TempHome home;
  WriteFile(home.UserStore(), std::string("REGEDIT4\n\n") + kSettingsSection + "\n\"Q\"=dword:00000140\n");
  // A dword value is not text, so ReadRegString throws instead of converting it.
  EXPECT_EQ(ErrorOf([] { ReadRegString(SettingsKey, "Q"); }), "Invalid data type for 'Q'");
}

TEST(Settings, TextTypesReadUpToTheirFirstZeroWithoutExpansion) {
  TempHome home;
  WriteFile(home.UserStore(), std::string("REGEDIT4\n\n") + kSettingsSection +
                                  "\n\"E\"=hex(2):25,48,4f,4d,45,25,00"  // %HOME%
                                  "\n\"Z\"=hex(1):61,00,62,00"            // a, zero, b
                                  "\n\"N\"=hex(1):61,62"                  // no zero at all
                                  "\n\"Empty\"=hex(4):\n");
  // The hex(2) text comes back with %HOME% unexpanded. hex(1) bytes stop at the first zero, or run
  // to the end when there is none.
  EXPECT_EQ(ReadRegString(SettingsKey, "E"), "%HOME%");
  EXPECT_EQ(ReadRegString(SettingsKey, "Z"), "a");
  EXPECT_EQ(ReadRegString(SettingsKey, "N"), "ab");
  EXPECT_EQ(ReadRegString(SettingsKey, "Empty"), "");  // size 0 gives empty text whatever the type
}

TEST(Settings, MachineWideIsASecondStore) {
  TempHome home;
  // The final true selects the machine store, a separate file with HKEY_LOCAL_MACHINE sections.
  // The user store doesn't see its value.
  WriteRegString(SettingsKey, "ProgramLocation", "/opt/plv/PaleLumenVista", true);
  EXPECT_EQ(ReadRegString(SettingsKey, "ProgramLocation", true), "/opt/plv/PaleLumenVista");
  EXPECT_EQ(ReadRegString(SettingsKey, "ProgramLocation", false), "");
  EXPECT_NE(ReadFile(home.MachineStore()).find("[HKEY_LOCAL_MACHINE\\SoftWare\\"), std::string::npos);
}

TEST(Settings, AnUnavailableStoreIsSilent) {
  TempHome home;
  // A file where the settings folder belongs makes the store unusable. Reads give empty text,
  // writes are dropped and deletes report false, and none of them throws.
  WriteFile(home.ConfigHome() + "/Corvantix", "a file where the folder belongs");
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "");
  WriteRegString(SettingsKey, "U", "Heart");  // nothing written, nothing raised
  EXPECT_FALSE(DeleteRegValue(SettingsKey, "U"));
}

TEST(Settings, ARefusedWriteRaisesAndKeepsTheOldFile) {
  TempHome home;
  WriteRegString(SettingsKey, "U", "Heart");
  const std::string before = ReadFile(home.UserStore());
  // The replacement cannot be made: its temporary name is taken by a folder.
  ASSERT_EQ(mkdir((home.UserStore() + ".new").c_str(), 0700), 0);
  // The error names the value. The old file and its value survive untouched.
  EXPECT_EQ(ErrorOf([] { WriteRegString(SettingsKey, "U", "Oval"); }), "Failed to set data for 'U'");
  EXPECT_EQ(ReadFile(home.UserStore()), before);
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
}

TEST(Settings, ADamagedStoreIsKeptAsideBeforeTheFirstWrite) {
  TempHome home;
  const std::string damaged = std::string("REGEDIT4\n\n") + kSettingsSection +
                              "\n\"U\"=\"Heart\"\n\"X\"=hex:zz\n\"P\"=\"/pictures/y01p0001.jpg\"\n";
  WriteFile(home.UserStore(), damaged);

  // A damaged file still yields the values that parse; the bad hex:zz line doesn't hide the lines
  // around it.
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
  EXPECT_FALSE(Exists(home.UserStore() + ".damaged")) << "a read of an existing key writes nothing";

  // The first write copies the damaged text unchanged to .damaged and rewrites the store cleanly,
  // carrying over U and P.
  WriteRegString(SettingsKey, "T", "5");
  EXPECT_EQ(ReadFile(home.UserStore() + ".damaged"), damaged);
  EXPECT_FALSE(ParseRegText(ReadFile(home.UserStore())).damaged);
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
  EXPECT_EQ(ReadRegString(SettingsKey, "P"), "/pictures/y01p0001.jpg");
  EXPECT_EQ(ReadRegString(SettingsKey, "T"), "5");

  WriteRegString(SettingsKey, "T", "6");
  EXPECT_FALSE(Exists(home.UserStore() + ".damaged-2")) << "the clean file is not kept aside again";

  // A second damage later goes to the next free name.
  WriteFile(home.UserStore(), "garbage");
  // .damaged is taken, so the new copy goes to .damaged-2 and the first copy stays as it was.
  WriteRegString(SettingsKey, "T", "7");
  EXPECT_EQ(ReadFile(home.UserStore() + ".damaged-2"), "garbage");
  EXPECT_EQ(ReadFile(home.UserStore() + ".damaged"), damaged);
}

TEST(Settings, AKeyBeyondTheRegistrysBoundsIsDamageKeptAside) {
  TempHome home;
  // One key 40,000 levels deep (270 KB): once enough to stop the program at every start.
  std::string deep = "[HKEY_CURRENT_USER\\SoftWare";
  for (int i = 0; i < 40000; ++i) deep += "\\level";
  // The deep key comes after the settings section, so the readable values before it remain.
  const std::string damaged = std::string("REGEDIT4\n\n") + kSettingsSection + "\n\"U\"=\"Heart\"\n" + deep + "]\n\"X\"=\"1\"\n";
  WriteFile(home.UserStore(), damaged);
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
  WriteRegString(SettingsKey, "T", "5");
  EXPECT_EQ(ReadFile(home.UserStore() + ".damaged"), damaged);
  const std::string rewritten = ReadFile(home.UserStore());
  EXPECT_FALSE(ParseRegText(rewritten).damaged);
  EXPECT_EQ(rewritten.find("level"), std::string::npos) << "the unreadable key is not carried over";
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
  // A key path the store cannot hold is a key that cannot be opened.
  std::string too_long = "\\SoftWare\\" + std::string(256, 'n');
  WriteRegString(too_long, "V", "x");
  EXPECT_EQ(ReadRegString(too_long, "V"), "");
  EXPECT_EQ(ReadFile(home.UserStore()), rewritten);
}

TEST(Settings, AStoreKeptAsALinkIsWrittenWhereItPoints) {
  TempHome home;
  const std::string real = home.Root() + "/dotfiles/user.reg";
  WriteFile(real, "REGEDIT4\n");
  WriteFile(home.UserStore(), "");
  ASSERT_EQ(unlink(home.UserStore().c_str()), 0);
  // The store becomes a symlink to a file elsewhere. The write must update the target, and the
  // rename must not turn the link into a plain file.
  ASSERT_EQ(symlink(real.c_str(), home.UserStore().c_str()), 0);
  WriteRegString(SettingsKey, "U", "Heart");
  struct stat st{};
  ASSERT_EQ(lstat(home.UserStore().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(ReadFile(real).find("\"U\"=\"Heart\""), std::string::npos);
}

TEST(Settings, TwoProcessesWritingAtOnceLoseNothing) {
  TempHome home;
  // Three children each write 120 distinct values and keep rewriting the shared X. The final loop
  // checks that no process's value was lost to another's rewrite of the file.
  constexpr int kProcesses = 3;
  constexpr int kValuesEach = 120;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(Spawn([p] {
      for (int i = 0; i < kValuesEach; ++i) {
        WriteRegString(SettingsKey, "V" + std::to_string(p) + "-" + std::to_string(i), std::to_string(i));
        // Each process also rewrites one shared value, as two windows dragging would.
        WriteRegString(SettingsKey, "X", std::to_string(p));
      }
    }));
  }
  // An exception in a child ends it abnormally, so WaitExit returns -1 and this check fails.
  for (pid_t pid : children) EXPECT_EQ(WaitExit(pid), 0);
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kValuesEach; ++i) {
      ASSERT_EQ(ReadRegString(SettingsKey, "V" + std::to_string(p) + "-" + std::to_string(i)), std::to_string(i))
          << "process " << p << " value " << i;
    }
  }
  EXPECT_FALSE(ParseRegText(ReadFile(home.UserStore())).damaged);
}

TEST(Settings, KillingAWriterAtAnyMomentLeavesAWholeStore) {
  TempHome home;
  // A fixed seed makes the kill delays of 0.5 to 8.5 ms repeat from run to run.
  std::mt19937 random(12345);
  for (int round = 0; round < 25; ++round) {
    const pid_t writer = Spawn([] {
      for (long i = 0;; ++i) {
        WriteRegString(SettingsKey, "X", std::to_string(i));
        // Values of 0 to 299 'y's make the file grow and shrink, so a kill can land during a write
        // of any size.
        WriteRegString(SettingsKey, "Y" + std::to_string(i % 50), std::string(static_cast<std::size_t>(i % 300), 'y'));
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 8000));
    kill(writer, SIGKILL);
    WaitExit(writer);
    const std::string text = ReadFile(home.UserStore());
    if (text.empty()) continue;  // killed before the first file was made
    const RegDocument doc = ParseRegText(text);
    ASSERT_FALSE(doc.damaged) << "round " << round << ":\n" << text;
    ASSERT_NE(doc.FindKey("HKEY_CURRENT_USER\\SoftWare\\Corvantix\\Pale Lumen Vista\\S"), nullptr);
  }
  // No killed write was taken for damage, so nothing was kept aside.
  EXPECT_FALSE(Exists(home.UserStore() + ".damaged"));
  // The next write simply goes on, whatever the killed writer left behind.
  WriteRegString(SettingsKey, "X", "done");
  EXPECT_EQ(ReadRegString(SettingsKey, "X"), "done");
}

// One placement reaches the store as one replacement: the file then holds byte for byte what the
// five single writes leave, from any earlier content.
TEST(Settings, ABatchWriteLeavesWhatTheSingleWritesLeave) {
  // Four starting stores: none, one with other values, one already holding the same values, and
  // one with only a different key.
  const std::string before_cases[] = {
      "",                                                                      // a fresh user
      std::string("REGEDIT4\n\n") + kSettingsSection + "\n\"S\"=\"128\"\n\"U\"=\"Heart\"\n\"x\"=\"1\"\n",
      std::string("REGEDIT4\n\n") + kSettingsSection + "\n\"X\"=\"150\"\n\"Y\"=\"200\"\n\"L\"=\"50\"\n"
          "\"R\"=\"50\"\n\"S\"=\"128\"\n",                              // the same values again
      std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"A\"=\"b\"\n"),
  };
  const auto write_placement = [](bool batch) {
    if (batch) {
      WriteRegStrings(SettingsKey, {{"X", "150"}, {"Y", "200"}, {"L", "50"}, {"R", "50"}, {"S", "128"}});
    } else {
      for (const auto& [name, text] : {std::pair{"X", "150"}, {"Y", "200"}, {"L", "50"}, {"R", "50"}, {"S", "128"}}) {
        WriteRegString(SettingsKey, name, text);
      }
    }
  };
  for (const std::string& before : before_cases) {
    std::string after[2];
    // Each variant runs in its own TempHome from the same starting file, so the two results differ
    // only in how the values were written.
    for (const bool batch : {false, true}) {
      TempHome home;
      if (!before.empty()) WriteFile(home.UserStore(), before);
      write_placement(batch);
      after[batch] = ReadFile(home.UserStore());
    }
    EXPECT_EQ(after[1], after[0]) << "from:\n" << before;
  }
}

TEST(Settings, ABatchStopsAtARefusedNameAfterStoringTheValuesBeforeIt) {
  TempHome home;
  // The name with a line break is refused. X, before it, is already stored, and S, after it, never
  // is.
  EXPECT_EQ(ErrorOf([] { WriteRegStrings(SettingsKey, {{"X", "1"}, {"bad\nname", "2"}, {"S", "3"}}); }),
            "Failed to set data for 'bad\nname'");
  EXPECT_EQ(ReadRegString(SettingsKey, "X"), "1");
  EXPECT_EQ(ReadRegString(SettingsKey, "S"), "");
  // A replacement that cannot be made names the first value: none of them is stored.
  ASSERT_EQ(mkdir((home.UserStore() + ".new").c_str(), 0700), 0);
  EXPECT_EQ(ErrorOf([] { WriteRegStrings(SettingsKey, {{"Y", "1"}, {"L", "2"}}); }), "Failed to set data for 'Y'");
  EXPECT_EQ(ReadRegString(SettingsKey, "Y"), "");
}

// A synced write asks the system to put the new file on the disk (fsync) under its temporary
// name, before the rename makes it the store; an ordinary write does not wait for the disk.
TEST(Settings, SyncedWritesReachTheDiskBeforeTheRename) {
  TempHome home;
  WriteRegString(SettingsKey, "U", "Oak");
  const std::string new_file = std::filesystem::canonical(home.UserStore()).string() + ".new";
  SyncedFiles().clear();
  WriteRegString(SettingsKey, "U", "Walnut");
  // A write without sync mode calls no fsync at all.
  EXPECT_EQ(SyncedFiles(), std::vector<std::string>{});

  SetRegSyncWrites(true);
  WriteRegString(SettingsKey, "U", "Heart");
  SetRegSyncWrites(false);
  // Exactly one fsync, made on the .new file before it replaced the store.
  EXPECT_EQ(SyncedFiles(), std::vector<std::string>{new_file});
  EXPECT_EQ(ReadRegString(SettingsKey, "U"), "Heart");
}

}  // namespace
}  // namespace plv

// Stands in for the C library's fsync in this test program: notes the path of the file, then
// passes the call on.
extern "C" int fsync(int fd) {
  // Looks up the next fsync in link order, the C library's, once. /proc/self/fd/N links to the
  // file's path. readlink adds no terminator, so the length bounds the copy. A path that fails to
  // resolve is not recorded, but the call is still passed on.
  static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target);
  if (length > 0) plv::SyncedFiles().emplace_back(target, static_cast<std::size_t>(length));
  return next(fd);
}

namespace plv {
namespace {

// The value name under RunKey, which becomes the autostart file name with ".desktop" added.
const char kRunValue[] = "Pale Lumen Vista";

// Reads an autostart entry from the user's config; a file name may be given to read an entry in
// another letter case.
std::string Entry(const TempHome& home, const char* file = "Pale Lumen Vista.desktop") {
  return ReadFile(home.ConfigHome() + "/autostart/" + file);
}

TEST(RunKey, TheRunValueIsAnAutostartEntry) {
  TempHome home;
  const std::string command = "\"/opt/My Apps/PaleLumenVista\"";
  EXPECT_EQ(ReadRegString(RunKey, kRunValue), "");
  // The write creates a .desktop entry whose Exec line holds the command as written and whose Name
  // is the value name.
  WriteRegString(RunKey, kRunValue, command);
  const std::string entry = Entry(home);
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/PaleLumenVista\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName=Pale Lumen Vista\n"), std::string::npos) << entry;
  EXPECT_EQ(ReadRegString(RunKey, kRunValue), command);
  // Key and value names match in any letter case here, as in the settings store.
  EXPECT_EQ(ReadRegString("\\SOFTWARE\\microsoft\\windows\\currentversion\\run", "PALE LUMEN VISTA"), command);
  // Nothing of it goes to the settings file.
  EXPECT_EQ(ReadFile(home.UserStore()).find("Run"), std::string::npos);

  // Deleting removes the file; a second delete reports false.
  EXPECT_TRUE(DeleteRegValue(RunKey, kRunValue));
  EXPECT_FALSE(Exists(home.ConfigHome() + "/autostart/Pale Lumen Vista.desktop"));
  EXPECT_EQ(ReadRegString(RunKey, kRunValue), "");
  EXPECT_FALSE(DeleteRegValue(RunKey, kRunValue));
}

TEST(RunKey, ReadsBackExactlyWhatWasWritten) {
  TempHome home;
  // Commands with %, $, a backslash, a backtick, quotes or a leading blank read back as exactly
  // the text written.
  for (const std::string text : {"\"/home/u/50% off/$HOME/a\\b`c\"", "/usr/bin/PaleLumenVista", " \"x\" -y",
                                 "\"/p\" \"SHP/a b.plv\""}) {
    WriteRegString(RunKey, kRunValue, text);
    EXPECT_EQ(ReadRegString(RunKey, kRunValue), text);
  }
}

TEST(RunKey, AnEntryInOtherLetterCaseIsTheSameValue) {
  TempHome home;
  WriteFile(home.ConfigHome() + "/autostart/pale lumen vista.desktop",
            "[Desktop Entry]\nType=Application\nExec=/usr/bin/plv --x\n");
  // An entry in another letter case is found and rewritten in place. No second file under the
  // standard name is made.
  EXPECT_EQ(ReadRegString(RunKey, kRunValue), "/usr/bin/plv --x");
  WriteRegString(RunKey, kRunValue, "\"/usr/bin/plv\"");
  EXPECT_NE(Entry(home, "pale lumen vista.desktop").find("Exec=\"/usr/bin/plv\""), std::string::npos);
  EXPECT_FALSE(Exists(home.ConfigHome() + "/autostart/Pale Lumen Vista.desktop"));
}

TEST(RunKey, AHiddenOrDisabledEntryIsAbsent) {
  // Hidden=true hides an entry everywhere; GNOME's tools switch one off with the second key.
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    TempHome home;
    WriteFile(home.ConfigHome() + "/autostart/Pale Lumen Vista.desktop",
              std::string("[Desktop Entry]\nType=Application\nExec=\"/usr/bin/plv\"\n") + off + "\n");
    EXPECT_EQ(ReadRegString(RunKey, kRunValue), "") << off;
    EXPECT_FALSE(DeleteRegValue(RunKey, kRunValue)) << off;
    // Writing the value makes an entry that runs.
    WriteRegString(RunKey, kRunValue, "\"/usr/bin/plv\"");
    EXPECT_EQ(ReadRegString(RunKey, kRunValue), "\"/usr/bin/plv\"") << off;
    // The rewritten entry drops the line that switched it off.
    EXPECT_EQ(Entry(home).find(off), std::string::npos) << off;
  }
  // Only "false" switches it off.
  TempHome home;
  WriteFile(home.ConfigHome() + "/autostart/Pale Lumen Vista.desktop",
            "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/plv\"\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(ReadRegString(RunKey, kRunValue), "\"/usr/bin/plv\"");
}

TEST(RunKey, MachineWideGoesToTheSystemAutostartFolder) {
  TempHome home;
  WriteRegString(RunKey, kRunValue, "\"/opt/plv/PaleLumenVista\"", true);
  // Machine-wide Run values go to the system autostart folder, which under TempHome is etc-xdg
  // below the root.
  EXPECT_TRUE(Exists(home.Root() + "/etc-xdg/autostart/Pale Lumen Vista.desktop"));
  EXPECT_EQ(ReadRegString(RunKey, kRunValue, false), "");
  EXPECT_EQ(ReadRegString(RunKey, kRunValue, true), "\"/opt/plv/PaleLumenVista\"");
}

TEST(RunKey, ANameThatCannotBeAFileIsRefused) {
  TempHome home;
  // A name containing '/' is refused with an error. ".." reads as absent.
  EXPECT_EQ(ErrorOf([] { WriteRegString(RunKey, "a/b", "x"); }), "Failed to set data for 'a/b'");
  EXPECT_EQ(ReadRegString(RunKey, ".."), "");
}

}  // namespace
}  // namespace plv
