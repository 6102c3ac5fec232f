/*
 * Checks the window transparency submenu of TfrmMain. Choosing a level checks only that item,
 * stores its name as the "Trans" setting and sets the window alpha. At start-up a stored name is
 * restored, ignoring letter case, and anything unknown falls back to mniTrans0. Below an
 * operating-system class gate the submenu is greyed and no level is applied.
 */
#include "window/transparency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "window/main_window_fixture.h"

namespace plv {
namespace {

using Transparency = test::MainWindow;

// The four level items, in the order CheckedLevel scans them.
constexpr const char* kLevels[] = {"mniTrans0", "mniTrans25", "mniTrans50", "mniTrans75"};

// Joins the names of every checked level, so one checked item gives its own name, none gives ""
// and two give a joined name that matches no row.
std::string CheckedLevel(const TfrmMain& form) {
  std::string checked;
  for (const char* name : kLevels) {
    if (test::MainWindow::MenuItemChecked(form, name)) checked += name;
  }
  return checked;
}

TEST_F(Transparency, EachLevelIsCheckedStoredAndSetsTheWindowsAlpha) {
  TfrmMain frmMain;
  frmMain.show();
  // A freshly shown window has alpha blending off.
  EXPECT_FALSE(frmMain.WindowAlpha().AlphaBlend()) << "opaque until a level is chosen";
  const struct {
    const char* item;
    int alpha;
  } rows[] = {{"mniTrans50", 128}, {"mniTrans75", 63}, {"mniTrans25", 192}, {"mniTrans0", 255}, {"mniTrans0", 255}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.item);
    frmMain.MenuItem(r.item)->trigger();
    EXPECT_EQ(CheckedLevel(frmMain), r.item);
    EXPECT_EQ(Setting("Trans"), r.item);
    EXPECT_TRUE(frmMain.WindowAlpha().AlphaBlend()) << "stays on, also at 0%";
    EXPECT_EQ(frmMain.WindowAlpha().AlphaBlendValue(), r.alpha);
    // The Qt opacity must round to the same alpha, e.g. 128 / 255 ≈ 0.502, and 0.502 × 255 rounds
    // back to 128.
    EXPECT_EQ(std::lround(frmMain.windowOpacity() * 255), r.alpha);
  }
}

// "MNItrans25" shows that the match ignores letter case. Empty, unknown or partly matching names
// all restore mniTrans0.
TEST_F(Transparency, TheStoredLevelIsRestoredAtStartUp) {
  const struct {
    const char* stored;
    const char* restored;
  } rows[] = {
      {"mniTrans25", "mniTrans25"}, {"MNItrans25", "mniTrans25"}, {"mniTrans75", "mniTrans75"},
      {"", "mniTrans0"},            {"mniTrans60", "mniTrans0"},  {"Image321", "mniTrans0"},
      {"mniTransparency", "mniTrans0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    WriteRegString(SettingsKey, "Trans", r.stored);
    TfrmMain frmMain;
    frmMain.FormCreate();
    EXPECT_TRUE(frmMain.MenuItem("mniTransparency")->isEnabled());
    EXPECT_EQ(CheckedLevel(frmMain), r.restored);
    // The restored name, not the raw stored text, is written back to the setting.
    EXPECT_EQ(Setting("Trans"), r.restored) << "written again";
    // Each level item's tag holds its alpha.
    EXPECT_EQ(frmMain.WindowAlpha().AlphaBlendValue(), TagOf(frmMain.MenuItem(r.restored)));
    EXPECT_TRUE(frmMain.WindowAlpha().AlphaBlend());
  }
}

// The form is never created here, so only TransparencyLevelToRestore acts on the menu.
TEST_F(Transparency, SystemsBelowTheGateGreyTheSubmenuAndKeepTheStoredLevel) {
  TfrmMain frmMain;
  WriteRegString(SettingsKey, "Trans", "mniTrans50");
  for (const int os_class : {-1, 0, 2}) {
    SCOPED_TRACE(os_class);
    // Classes -1, 0 and 2 are below the gate, so no item is returned.
    EXPECT_EQ(TransparencyLevelToRestore(frmMain.PopUpMenu1(), os_class), nullptr);
    const QAction* submenu = frmMain.MenuItem("mniTransparency");
    EXPECT_FALSE(submenu->isEnabled());
    EXPECT_EQ(submenu->text().toStdString(), "Transparency (Only WinXP or greater OS)");
    // The gate leaves the stored level untouched, so it can come back on a newer system.
    EXPECT_EQ(Setting("Trans"), "mniTrans50");
    EXPECT_FALSE(frmMain.WindowAlpha().AlphaBlend());
  }
  // At class 3 the stored level is found again and the greyed submenu is re-enabled.
  EXPECT_EQ(TransparencyLevelToRestore(frmMain.PopUpMenu1(), 3), frmMain.MenuItem("mniTrans50"));
  EXPECT_TRUE(frmMain.MenuItem("mniTransparency")->isEnabled());
}

}  // namespace
}  // namespace plv
