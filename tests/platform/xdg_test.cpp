/*
 * Checks the XDG base-folder lookups and XdgUserDir against a TempHome, changing environment
 * variables to see which values are used. Only absolute paths are taken, trailing slashes are
 * dropped, and otherwise the defaults below the home folder apply. XdgUserDir reads user-dirs.dirs
 * in the config home, expanding $HOME and backslash escapes inside quotes, and falls back to
 * per-name defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/file_ops.h"
#include "platform/xdg.h"
#include "support/temp_home.h"

namespace plv {
namespace {

using test::TempHome;
using test::WriteFile;

TEST(Xdg, BaseFoldersComeFromTheEnvironmentOrTheHome) {
  TempHome home;
  EXPECT_EQ(XdgConfigHome(), home.Root() + "/.config");
  setenv("XDG_DATA_HOME", "/data/share/", 1);
  // The trailing slash of the set value is dropped.
  EXPECT_EQ(XdgDataHome(), "/data/share");
  setenv("XDG_DATA_HOME", "relative/share", 1);  // not absolute: ignored
  EXPECT_EQ(XdgDataHome(), home.Root() + "/.local/share");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(XdgConfigHome(), home.Root() + "/.config");
  // XdgConfigDir takes the first absolute entry of the colon-separated list, skipping the relative
  // one and dropping the trailing slash.
  setenv("XDG_CONFIG_DIRS", "relative:/etc/one/:/etc/two", 1);
  EXPECT_EQ(XdgConfigDir(), "/etc/one");
  unsetenv("XDG_CONFIG_DIRS");
  // With the variable unset, XdgConfigDir falls back to /etc/xdg.
  EXPECT_EQ(XdgConfigDir(), "/etc/xdg");
}

TEST(Xdg, UserDirsReadsTheSettingsFile) {
  TempHome home;
  // Each line tests one rule: $HOME expansion, an absolute path, escaped quotes, the home folder
  // itself, a relative path, and an unquoted value.
  WriteFile(home.ConfigHome() + "/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
            "XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n"
            "XDG_MUSIC_DIR=\"$HOME/\"\n"
            "XDG_VIDEOS_DIR=\"Videos\"\n"
            "XDG_PUBLICSHARE_DIR=$HOME/Public\n");
  EXPECT_EQ(XdgUserDir("DESKTOP"), home.Root() + "/Desktop");
  EXPECT_EQ(XdgUserDir("DOCUMENTS"), "/srv/docs");
  EXPECT_EQ(XdgUserDir("PICTURES"), home.Root() + "/My \"Pictures\"");
  EXPECT_EQ(XdgUserDir("MUSIC"), "");  // the home folder itself means "not used"
  // Named in no valid form, or not named: the user-dirs default below the home folder.
  EXPECT_EQ(XdgUserDir("VIDEOS"), home.Root() + "/Videos");       // relative
  EXPECT_EQ(XdgUserDir("PUBLICSHARE"), home.Root() + "/Public");  // unquoted
  // TEMPLATES does not appear in the file, so it takes its default below the home folder.
  EXPECT_EQ(XdgUserDir("TEMPLATES"), home.Root() + "/Templates");
  // A name that has no default gives an empty string.
  EXPECT_EQ(XdgUserDir("SOMETHING"), "");
}

TEST(Xdg, WithoutUserDirsSettingsTheDefaultsHold) {
  TempHome home;
  // Without a user-dirs.dirs file, each name takes its default; DOWNLOAD maps to the plural
  // "Downloads".
  EXPECT_EQ(XdgUserDir("PICTURES"), home.Root() + "/Pictures");
  EXPECT_EQ(XdgUserDir("DOCUMENTS"), home.Root() + "/Documents");
  EXPECT_EQ(XdgUserDir("DESKTOP"), home.Root() + "/Desktop");
  EXPECT_EQ(XdgUserDir("DOWNLOAD"), home.Root() + "/Downloads");
}

}  // namespace
}  // namespace plv
