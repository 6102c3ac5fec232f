/*
 * Exercises the main window TfrmMain offscreen on the MainWindow fixture: start-up through
 * FormCreate, the frame catalogue and frame loading, the window's place, the Run-at-start-up
 * choice, the web commands, the context-menu tree, the view widget's pointer and paint handling,
 * and the picture shown inside the frame. Most tests build a TfrmMain, call FormCreate, which
 * scans the Frames folder, reads the stored "U", "Q" and "T" values and the program arguments,
 * then drive menu actions or send synthetic Qt events straight to the view with sendEvent. Results
 * are read back from geometry, layers, stored settings and the collected messages. Settings stay
 * in the temporary home for the whole test, so a second TfrmMain in one test starts from what the
 * first one stored.
 */
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QScreen>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/platform_services.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "app/web_addresses.h"
#include "frames/frame_names.h"
#include "frames/rejected_frame_message.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/screen.h"
#include "raster/image32.h"
#include "support/fake_opener.h"
#include "support/frame_packages.h"
#include "support/temp_home.h"
#include "window/context_menu.h"
#include "picture/image32_widget.h"
#include "window/main_window.h"
#include "window/main_window_fixture.h"
#include "window/message_box.h"
#include "picture/open_picture_dialog.h"
#include "picture/placement.h"
#include "picture/preview_window.h"

namespace plv {
namespace {

using test::App;
using test::kExecutable;
using test::MainWindow;

// With the Frames folder absent: one plain message, no folder created, and the window stays at its
// design place and size.
TEST_F(MainWindow, WithoutFramesABorderlessBlackToolWindowAtItsDesignPlace) {
  TfrmMain frmMain;
  frmMain.FormCreate();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, MessageKind::kPlain);
  EXPECT_EQ(messages_[0].text, "Frames not found, reinstalling the program may solve this problem.");
  EXPECT_FALSE(test::Exists(FramesFolder())) << "the program only reads the Frames folder";
  EXPECT_TRUE(MenuItemChecked(frmMain, "No1")) << "the steps after the frames still run";
  frmMain.show();
  EXPECT_EQ(frmMain.objectName(), QStringLiteral("frmMain"));
  // 144 x 137 at (309, 211) is the design geometry that a start with no frame keeps.
  EXPECT_EQ(frmMain.geometry(), QRect(309, 211, 144, 137));
  EXPECT_EQ(frmMain.frameGeometry(), frmMain.geometry()) << "no border";
  const Qt::WindowFlags flags = frmMain.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  // WindowType_Mask isolates the window type from the flag bits, so Tool is compared on its own.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "no taskbar entry of its own";
  EXPECT_TRUE(frmMain.mask().isEmpty()) << "no shape";
  const QImage shot = frmMain.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(144, 137));
  // Top-left corner, middle and bottom-right corner are all black.
  for (const QPoint p : {QPoint(0, 0), QPoint(72, 68), QPoint(143, 136)}) {
    EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  }
}

TEST_F(MainWindow, TheCatalogueListsFramesSortedAndLoadsTheFirstOnAFirstStart) {
  Install("b-frame.plv", test::SimpleFrame(120, 90));
  Install("A-frame.plv", test::SimpleFrame(100, 80));
  TfrmMain frmMain;
  frmMain.FormCreate();
  EXPECT_TRUE(messages_.empty());
  // Two fixed items, a separator, then one caption per package: "b-frame.plv" shows as "B Frame",
  // the dash as a space and the first letter in capitals.
  EXPECT_EQ(Captions(frmMain.FrameMenu()),
            (std::vector<std::string>{"Get New Frames", "Transparency", "-", "A Frame", "B Frame"}));
  // 3 is the first frame item's index, after the two fixed items and the separator.
  EXPECT_EQ(frmMain.FirstFrameIndex(), 3);
  const QList<QAction*> items = frmMain.FrameMenu().actions();
  // Indices 2 to 4 are the separator and both frames: each has Tag 1 and the same radio group.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(TagOf(items[i]), 1) << i;
    EXPECT_EQ(items[i]->actionGroup(), items[3]->actionGroup()) << "one radio group";
  }
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(CheckedFrame(frmMain), items[3]);
  EXPECT_EQ(Setting("U"), "A Frame");
  EXPECT_TRUE(frmMain.isVisible());
  // A first start places the window by its design width of 144, 5 pixels below the top; a frame
  // narrower than that keeps the place, so its right margin is 149 - 100.
  EXPECT_EQ(frmMain.geometry(), QRect(800 - 149, 5, 100, 80));
  // "Q" and "T" hold the window's left and top: 800 - 149 = 651, and 5.
  EXPECT_EQ(Setting("Q"), "651");
  EXPECT_EQ(Setting("T"), "5");
}

TEST_F(MainWindow, RefusedAndInvalidPackagesAreDeletedWithOneMessageForTheFirstRefused) {
  Install("Keep.plv", test::SimpleFrame(20, 10));
  for (const char* name : {"r-one.plv", "r-two.plv", "r-three.plv"}) Install(name, test::SimpleFrame(20, 10), false);
  test::WriteFile(FramesFolder() + "junk.plv", "not a package");
  Install(".Hidden.plv", test::SimpleFrame(20, 10));
  std::string first_refused;
  // Which refused package the message names follows directory order, so the expected name is taken
  // from readdir here rather than by sorting.
  DIR* dir = opendir(FramesFolder().c_str());
  while (const dirent* e = readdir(dir)) {
    if (first_refused.empty() && std::string(e->d_name).starts_with("r-")) first_refused = e->d_name;
  }
  closedir(dir);

  TfrmMain frmMain;
  // Returns the count of listed frames: only Keep, since the refused, damaged and hidden ones are
  // not listed.
  EXPECT_EQ(frmMain.FillFramesInPopUp(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, MessageKind::kInformation);
  EXPECT_EQ(messages_[0].caption, "Information");
  // The message names the first refused package by its display name.
  EXPECT_EQ(messages_[0].text, RejectedFrameMessage(FrameFileToDisplayName(first_refused)));
  for (const char* gone : {"r-one.plv", "r-two.plv", "r-three.plv", "junk.plv"}) {
    EXPECT_FALSE(test::Exists(FramesFolder() + gone)) << gone;
  }
  EXPECT_TRUE(test::Exists(FramesFolder() + ".Hidden.plv")) << "hidden: neither listed nor deleted";
  EXPECT_EQ(Captions(frmMain.FrameMenu()), (std::vector<std::string>{"Get New Frames", "Transparency", "-", "Keep"}));
}

TEST_F(MainWindow, MyFrameIsListedButLoadsNothing) {
  Install("my.frame.plv", test::SimpleFrame(30, 20));
  Install("Other.plv", test::SimpleFrame(60, 40));
  TfrmMain frmMain;
  frmMain.FormCreate();
  // "My.frame" sorts first and leads back to My.plv, which does not exist.
  EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "My.frame");
  // Nothing loaded: no layers, the design size, and "U" stays empty.
  EXPECT_EQ(frmMain.Image321().View().Layers().Count(), 0);
  EXPECT_EQ(frmMain.size(), QSize(144, 137));
  EXPECT_TRUE(frmMain.isVisible()) << "shown again also when nothing was loaded";
  EXPECT_EQ(Setting("U"), "");

  // Choosing another frame loads it: the window takes its 60 x 40 and "U" records it.
  FrameItem(frmMain, "Other")->trigger();
  EXPECT_EQ(frmMain.size(), QSize(60, 40));
  EXPECT_EQ(Setting("U"), "Other");
  FrameItem(frmMain, "My.frame")->trigger();
  EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "My.frame") << "only the check mark moves";
  EXPECT_EQ(frmMain.size(), QSize(60, 40));
  // The layers of Other remain; choosing My.frame loaded nothing over them.
  EXPECT_EQ(frmMain.Image321().View().Layers().Count(), 4);
  EXPECT_EQ(Setting("U"), "Other");
  EXPECT_TRUE(frmMain.isVisible());
}

TEST_F(MainWindow, AFrameNameThatIsNotUtf8IsShownAsBestItCanBeAndLoadsByItsBytes) {
  Install("Caf\xE9.plv", test::SimpleFrame(30, 20));  // "Café" in Latin-1
  // Two names that show alike: 0x81 and 0x82 are no characters in Latin-1 either.
  Install("X\x81.plv", test::SimpleFrame(50, 20));
  Install("X\x82.plv", test::SimpleFrame(70, 20));
  // "X\x81" and "X\x82" both decode to X plus U+FFFD, so two menu items carry this one caption.
  const std::string look_alike = "X\xEF\xBF\xBD";  // X and U+FFFD
  int chosen_index = -1;
  QSize chosen_size;
  {
    TfrmMain frmMain;
    frmMain.FormCreate();
    // Captions are compared as UTF-8 bytes, so the Latin-1 é is looked up as its UTF-8 form.
    QAction* cafe = FrameItem(frmMain, "Caf\xC3\xA9");
    ASSERT_NE(cafe, nullptr) << testing::PrintToString(Captions(frmMain.FrameMenu()));
    EXPECT_EQ(cafe->text(), QStringLiteral("Caf\u00E9"));
    cafe->trigger();
    EXPECT_EQ(frmMain.size(), QSize(30, 20));
    EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "Caf\xC3\xA9");
    // "U" holds the name's own bytes; the store file shows them as hex(1) bytes, staying UTF-8.
    EXPECT_EQ(Setting("U"), "Caf\xE9");
    // The store records "U" as hex(1) bytes ending in a 00 byte, so the store file itself stays
    // UTF-8.
    EXPECT_NE(test::ReadFile(home_.UserStore()).find("\"U\"=hex(1):43,61,66,e9,00"), std::string::npos);

    std::vector<QSize> sizes;
    const QList<QAction*> items = frmMain.FrameMenu().actions();
    // Every look-alike item is triggered in menu order; the last one triggered is the frame left
    // chosen, and chosen_index remembers it.
    for (int i = 0; i < items.size(); ++i) {
      if (CaptionOf(items[i]) != look_alike) continue;
      items[i]->trigger();
      sizes.push_back(frmMain.size());
      chosen_index = i;
    }
    chosen_size = frmMain.size();
    EXPECT_EQ(sizes.size(), 2u);
    // Sorted by width because the test does not depend on which of the two look-alikes the menu
    // lists first.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(50, 20), QSize(70, 20)})) << "each item loads its own file";
  }
  // The next start finds the same frame, not its look-alike.
  TfrmMain frmMain;
  frmMain.FormCreate();
  // A new window in the same home reads back "U" and checks the very same menu position, not
  // merely an item with that caption.
  EXPECT_EQ(CheckedFrame(frmMain), frmMain.FrameMenu().actions().value(chosen_index));
  EXPECT_EQ(frmMain.size(), chosen_size);
}

// An "SHP" argument followed by a package path copies that package into the Frames folder and
// loads it; each row is a fresh start.
TEST_F(MainWindow, CommandLineInstall) {
  Install("Base.plv", test::SimpleFrame(50, 30));
  const std::string downloads = home_.Root() + "/My Downloads";
  MakeFolders(downloads);
  test::WriteFramePackage(downloads + "/Sunny-Beach[2].plv", test::SimpleFrame(70, 40));
  test::WriteFramePackage(downloads + "/Old-Oak.v2.plv", test::SimpleFrame(80, 40));
  test::WriteFramePackage(downloads + "/Refused.plv", test::SimpleFrame(90, 40), false);

  const struct {
    std::string argument;
    const char* installed;  // file in the Frames folder afterwards, or nullptr
    const char* frame;      // the frame loaded
  } rows[] = {
      {"SHP" + downloads + "/Sunny-Beach[2].plv", "Sunny-Beach.plv", "Sunny Beach"},
      {"\"SHP" + downloads + "/Old-Oak.v2.plv\"", "Old-Oak.plv", "Old Oak"},
      {"SHP", nullptr, "Base"},
      {"shp" + downloads + "/Sunny-Beach[2].plv", nullptr, "Base"},
      {"SHP" + downloads + "/missing.plv", nullptr, "Base"},
      {"SHP" + downloads + "/Refused.plv", nullptr, "Base"},  // copied, then refused by the scan
  };
  for (const auto& r : rows) {
    // Copies from the previous row are removed so each row begins with Base alone.
    for (const char* name : {"Sunny-Beach.plv", "Old-Oak.plv"}) std::remove((FramesFolder() + name).c_str());
    // Base is stored as the chosen frame, so a row that installs nothing shows Base.
    WriteRegString(SettingsKey, "U", "Base");
    SetProgramArguments({r.argument});
    // Cleared every row, so the single message checked after the loop comes from the last row, the
    // refused package.
    messages_.clear();
    TfrmMain frmMain;
    frmMain.FormCreate();
    if (r.installed != nullptr) {
      EXPECT_TRUE(test::Exists(FramesFolder() + r.installed)) << r.argument;
    }
    EXPECT_EQ(Setting("U"), r.frame) << r.argument;
    EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), r.frame) << r.argument;
    // No empty-named package is left behind by any argument.
    EXPECT_FALSE(test::Exists(FramesFolder() + ".plv")) << r.argument;
  }
  EXPECT_FALSE(test::Exists(FramesFolder() + "Refused.plv"));
  ASSERT_EQ(messages_.size(), 1u) << "the refused install is reported by the scan";
  EXPECT_EQ(messages_[0].kind, MessageKind::kInformation);
}

TEST_F(MainWindow, FrameNamesMatchCaptionsByUpperCasedAsciiLetters) {
  Install("A-frame.plv", test::SimpleFrame(40, 20));
  Install("élan-vital.plv", test::SimpleFrame(60, 20));
  TfrmMain frmMain;
  ASSERT_EQ(frmMain.FillFramesInPopUp(), 2) << "one per frame";
  // Only ASCII letters compare without case, so "a FRAME" finds "A Frame" and is stored exactly as
  // given.
  EXPECT_TRUE(frmMain.LoadFrame("a FRAME"));
  EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "A Frame");
  EXPECT_EQ(Setting("U"), "a FRAME") << "the name as asked for";
  // Only ASCII letters are compared without case: "élan vital" is no caption, the first frame loads.
  EXPECT_TRUE(frmMain.LoadFrame("élan vital"));
  EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "A Frame");
  EXPECT_EQ(Setting("U"), "A Frame");
  // Here É equals the caption's first letter byte for byte and the remaining ASCII letters match
  // without case, so the 60 x 20 frame loads.
  EXPECT_TRUE(frmMain.LoadFrame("ÉLAN VITAL"));
  EXPECT_EQ(frmMain.size(), QSize(60, 20));
}

TEST_F(MainWindow, AStaleFrameNameLoadsTheFirstFrameAndIsRewritten) {
  Install("A-frame.plv", test::SimpleFrame(40, 20));
  Install("B-frame.plv", test::SimpleFrame(60, 20));
  // A stored name with no matching frame makes the start load the first frame and store its
  // caption instead.
  WriteRegString(SettingsKey, "U", "Gone Frame");
  TfrmMain frmMain;
  frmMain.FormCreate();
  EXPECT_EQ(CaptionOf(CheckedFrame(frmMain)), "A Frame");
  EXPECT_EQ(Setting("U"), "A Frame");
  EXPECT_EQ(frmMain.size(), QSize(40, 20));
}

TEST_F(MainWindow, TheLayerStackShapeAndSizeOfALoad) {
  Install("A-frame.plv", test::SimpleFrame(100, 80));
  Install("B-frame.plv", test::SimpleFrame(64, 48));
  TfrmMain frmMain;
  frmMain.FormCreate();
  TImage32& view = frmMain.Image321().View();
  ASSERT_EQ(view.Layers().Count(), 4);
  // The first load after start-up leaves the picture layer at alpha 0; the frame layers are 255,
  // 200 and 255.
  const std::uint32_t first[] = {0, 255, 200, 255};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Layer(frmMain, i).Bitmap().MasterAlpha(), first[i]) << i;
    // The 100 x 80 frame reaches from -1 to 81 vertically, one pixel beyond the client area at
    // each end.
    EXPECT_EQ(Layer(frmMain, i).Location(), (TFloatRect{0, -1, 100, 81})) << i;
  }
  EXPECT_EQ(view.Width(), 100);
  EXPECT_EQ(frmMain.Image321().geometry(), QRect(0, 0, 100, 80));
  // The expected mask is the full 100 x 80 rectangle less one pixel at each corner; an empty XOR
  // means the two regions are equal.
  QRegion expected(0, 0, 100, 80);
  for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 79), QPoint(99, 79)}) {
    expected -= QRegion(corner.x(), corner.y(), 1, 1);
  }
  EXPECT_TRUE((frmMain.mask() ^ expected).isEmpty());

  // Every later load: all layers new, the picture layer opaque from the start.
  FrameItem(frmMain, "B Frame")->trigger();
  ASSERT_EQ(view.Layers().Count(), 4);
  // Every load after the first starts the picture layer opaque.
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().MasterAlpha(), 255u);
  EXPECT_EQ(Layer(frmMain, 3).Location(), (TFloatRect{0, -1, 64, 49}));
  EXPECT_EQ(frmMain.size(), QSize(64, 48));
  EXPECT_EQ(frmMain.mask().boundingRect(), QRect(0, 0, 64, 48));
  // Choosing the current frame loads it again.
  Layer(frmMain, 2).Bitmap().SetMasterAlpha(17);
  FrameItem(frmMain, "B Frame")->trigger();
  EXPECT_EQ(Layer(frmMain, 2).Bitmap().MasterAlpha(), 200u);
}

TEST_F(MainWindow, TheTemporaryArchiveIsAlwaysGoneAndTheWindowShown) {
  Install("A-frame.plv", test::SimpleFrame(40, 20));
  test::FrameEntries damaged = test::SimpleFrame(40, 20);
  // A BMP header followed by too few bytes makes this package fail while loading.
  damaged["Gs.bmp"] = {'B', 'M', 0, 1, 2};
  Install("Damaged.plv", damaged);
  Install("Vanishing.plv", test::SimpleFrame(40, 20));
  TfrmMain frmMain;
  frmMain.FormCreate();
  EXPECT_TRUE(TempArchives().empty());

  // The package is removed after the menu was filled, so its item still exists but its file does
  // not.
  std::remove((FramesFolder() + "Vanishing.plv").c_str());
  // The window is hidden first so the check that follows shows a failed load showing it again.
  frmMain.hide();
  // A missing package makes LoadFrame return false.
  EXPECT_FALSE(frmMain.LoadFrame("Vanishing"));
  EXPECT_TRUE(frmMain.isVisible());
  EXPECT_TRUE(TempArchives().empty());

  frmMain.hide();
  // The damaged package throws, yet the window is shown, no temporary archive stays and "U" keeps
  // the last good frame.
  EXPECT_THROW(frmMain.LoadFrame("Damaged"), Error);
  EXPECT_TRUE(frmMain.isVisible());
  EXPECT_TRUE(TempArchives().empty());
  EXPECT_EQ(Setting("U"), "A Frame") << "a failed load records nothing";
}

TEST_F(MainWindow, StartUpPlacementAndCheckPosition) {
  Install("A-frame.plv", test::SimpleFrame(100, 80));
  // Stored left -500 and top 5000 are pulled back: left to the 5-pixel margin and top to 800 - 80
  // - 5 = 715, both written back.
  WriteRegString(SettingsKey, "Q", "-500");
  WriteRegString(SettingsKey, "T", "5000");
  {
    TfrmMain frmMain;
    frmMain.FormCreate();
    EXPECT_EQ(frmMain.pos(), QPoint(5, 800 - 80 - 5)) << "pulled back onto the screen";
    EXPECT_EQ(Setting("Q"), "5");
    EXPECT_EQ(Setting("T"), "715");
  }
  {
    WriteRegString(SettingsKey, "Q", "200");
    WriteRegString(SettingsKey, "T", "100");
    TfrmMain frmMain;
    frmMain.FormCreate();
    EXPECT_EQ(frmMain.pos(), QPoint(200, 100));
  }
  // A stored "Q" of letters: the conversion error ends the start-up, no frame is loaded.
  WriteRegString(SettingsKey, "Q", "abc");
  // "U" is removed so the empty value after the error shows that no frame was loaded and stored.
  DeleteRegValue(SettingsKey, "U");
  TfrmMain frmMain;
  try {
    frmMain.FormCreate();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The conversion error carries the stored text in its message.
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(frmMain.Image321().View().Layers().Count(), 0);
  EXPECT_EQ(Setting("U"), "");
}

// Sends a pointer move with the buttons and keys given, at a view point and a screen point.
void SendMove(QWidget& widget, QPoint local, QPoint global, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, buttons, keys);
  QCoreApplication::sendEvent(&widget, &move);
}

TEST_F(MainWindow, ALeftDragMovesTheWindowAndStoresItsPlace) {
  Install("A-frame.plv", test::SimpleFrame(100, 80));
  TfrmMain frmMain;
  frmMain.FormCreate();
  TImage32Widget& view = frmMain.Image321();
  // The press at (20, 30) in the window sets the grab point the drag keeps under the cursor.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 30), QPointF(frmMain.mapToGlobal(QPoint(20, 30))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &press);

  // The cursor is put where the event says so both report the same screen point.
  QCursor::setPos(400, 300);
  SendMove(view, QPoint(25, 35), QPoint(400, 300), Qt::LeftButton, Qt::NoModifier);
  // 400 - 20 = 380 and 300 - 30 = 270, and the new place is stored at once.
  EXPECT_EQ(frmMain.pos(), QPoint(380, 270)) << "the cursor keeps its place in the window";
  EXPECT_EQ(Setting("Q"), "380");
  EXPECT_EQ(Setting("T"), "270");

  QCursor::setPos(2000, 300);
  SendMove(view, QPoint(25, 35), QPoint(2000, 300), Qt::LeftButton | Qt::RightButton, Qt::AltModifier);
  // A left at 1980 is clamped to 800 - 100 - 5 = 695; the top stays 270.
  EXPECT_EQ(frmMain.pos(), QPoint(800 - 100 - 5, 270)) << "clamped; Alt and the right button make no difference";

  // Ctrl, Shift or the middle button move or zoom the picture instead; no button does nothing.
  QCursor::setPos(300, 300);
  SendMove(view, QPoint(25, 35), QPoint(300, 300), Qt::LeftButton, Qt::ControlModifier);
  SendMove(view, QPoint(25, 35), QPoint(300, 300), Qt::LeftButton, Qt::ShiftModifier);
  SendMove(view, QPoint(25, 35), QPoint(300, 300), Qt::MiddleButton, Qt::NoModifier);
  SendMove(view, QPoint(25, 35), QPoint(300, 300), Qt::NoButton, Qt::NoModifier);
  // None of these four moves moved the window, so it stays at (695, 270).
  EXPECT_EQ(frmMain.pos(), QPoint(695, 270));
}

TEST_F(MainWindow, RunAtStartUp) {
  {
    TfrmMain frmMain;
    // Yes1 is checked in the menu's design, before FormCreate reads the stored state.
    EXPECT_TRUE(MenuItemChecked(frmMain, "Yes1")) << "the design state";
    frmMain.FormCreate();
    // FormCreate checks No1 because no Run value is stored.
    EXPECT_TRUE(MenuItemChecked(frmMain, "No1")) << "no Run value";
    frmMain.MenuItem("Yes1")->trigger();
    EXPECT_TRUE(MenuItemChecked(frmMain, "Yes1"));
    // Choosing Yes again writes the same value a second time.
    frmMain.MenuItem("Yes1")->trigger();  // twice: the same value again
  }
  // The Run value is the executable path in double quotes.
  EXPECT_EQ(ReadRegString(RunKey, "Pale Lumen Vista"), std::string("\"") + kExecutable + "\"");
  const struct {
    std::string value;
    const char* checked;
  } rows[] = {
      {std::string("\"") + kExecutable + "\"", "Yes1"},
      {"\"/OPT/PALE LUMEN VISTA/PALELUMENVISTA\"", "Yes1"},
      {kExecutable, "No1"},
      {"\"/usr/bin/other\"", "No1"},
  };
  for (const auto& r : rows) {
    WriteRegString(RunKey, "Pale Lumen Vista", r.value);
    TfrmMain frmMain;
    frmMain.FormCreate();
    EXPECT_TRUE(MenuItemChecked(frmMain, r.checked)) << r.value;
    // Reading the state at start-up never rewrites the stored value.
    EXPECT_EQ(ReadRegString(RunKey, "Pale Lumen Vista"), r.value) << "the check writes nothing";
  }
  TfrmMain frmMain;
  // No deletes the stored Run value, even without FormCreate having run.
  frmMain.MenuItem("No1")->trigger();
  EXPECT_TRUE(MenuItemChecked(frmMain, "No1"));
  EXPECT_EQ(ReadRegString(RunKey, "Pale Lumen Vista"), "");
  frmMain.MenuItem("No1")->trigger();  // nothing stored: harmless
  EXPECT_EQ(ReadRegString(RunKey, "Pale Lumen Vista"), "");
}

TEST_F(MainWindow, TheWebCommandsOpenTheirAddresses) {
  // The fake opener records each address the program asks to open, in order.
  test::FakeOpener opener(home_.Root());
  TfrmMain frmMain;
  const std::string product(ProductPageUrl);
  const struct {
    const char* item;
    std::string address;
  } rows[] = {
      {"mniGetNewFrames", std::string(FramesPageUrl)},
      {"mniProgramHelp", product + "#help"},
      {"mniFAQ", product + "#faq"},
      {"mniHomepage", product},
      {"mniCheckforUpdate", product},
      {"mniGetMoreProducts", std::string(ProductsPageUrl)},
      {"mniRegisterToNewsletter", std::string(NewsletterPageUrl)},
      {"mniSellCorvantixProducts", std::string(AffiliatePageUrl)},
      {"mniTellaFriendSendEmail", "mailto:?subject=Pale Lumen Vista...&Body=" + product},
  };
  for (const auto& r : rows) {
    frmMain.MenuItem(r.item)->trigger();
    // Next returns the oldest address not yet read, so each command must open exactly one.
    EXPECT_EQ(opener.Next(), r.address) << r.item;
  }
  EXPECT_TRUE(NewsletterPageUrl.ends_with("/product-newsletter-register.php"));
  EXPECT_TRUE(AffiliatePageUrl.ends_with("/affiliate.php"));
  // The rows read their addresses back from the constants: they tell the commands apart only while
  // no two pages share an address.
  const std::set<std::string_view> pages = {ProductPageUrl, FramesPageUrl, ProductsPageUrl, NewsletterPageUrl,
                                            AffiliatePageUrl};
  EXPECT_EQ(pages.size(), 5u) << "two pages share an address";
}

// The context menu as the user sees it, item by item in menu order: parent, name, caption,
// enabled, checked, default (bold), radio, Tag. Separators are "-".
struct MenuRow {
  const char* parent;
  const char* name;
  const char* caption;
  bool enabled, checked, is_default, radio;
  int tag;
};
// Short names so each table row reads like its columns: on/off for enabled, yes/no for the flags.
constexpr bool on = true, off = false, yes = true, no = false;
const MenuRow kMenuRows[] = {
    {"", "mniPicture", "Image", on, no, yes, no, 0},
    {"", "mniFrame", "Frame", on, no, no, no, 0},
    {"", "N1", "-", on, no, no, no, 0},
    {"", "mniOptions", "Options", on, no, no, no, 0},
    {"", "mniHelp", "Help", on, no, no, no, 0},
    {"", "mniMore", "More", on, no, no, no, 0},
    {"", "N3", "-", on, no, no, no, 0},
    {"", "mniHideToTry", "Close", on, no, no, no, 0},
    {"mniPicture", "mniBrowse", "Browse...", on, no, yes, no, 0},
    {"mniPicture", "mniView", "View", on, no, no, no, 0},
    {"mniPicture", "N4", "-", on, no, no, no, 0},
    {"mniPicture", "mniFlipHorizontally", "Flip Horizontally", off, no, no, no, 0},
    {"mniPicture", "mniFlipVertically", "Flip Vertically", off, no, no, no, 0},
    {"mniPicture", "mniRotate", "Rotate", off, no, no, no, 0},
    {"mniPicture", "N7", "-", on, no, no, no, 0},
    {"mniPicture", "mniBrightness", "Brightness", off, no, no, no, 0},
    {"mniPicture", "mniContrast", "Contrast", off, no, no, no, 0},
    {"mniPicture", "minGamma", "Gamma", off, no, no, no, 0},
    {"mniPicture", "mniBlackAndWhite", "Black && White", on, no, no, no, 0},
    {"mniPicture", "N2", "-", on, no, no, no, 0},
    {"mniPicture", "mniResetPosition", "Reset Position", on, no, no, no, 0},
    {"mniFlipHorizontally", "Yes2", "Yes", off, no, no, yes, 0},
    {"mniFlipHorizontally", "No2", "No", off, yes, yes, yes, 0},
    {"mniFlipVertically", "Yes4", "Yes", off, no, no, yes, 0},
    {"mniFlipVertically", "No4", "No", off, yes, yes, yes, 0},
    {"mniRotate", "mniRotate0", "0°", off, yes, yes, yes, 0},
    {"mniRotate", "mniRotate90", "90°", off, no, no, yes, 90},
    {"mniRotate", "mniRotate180", "180°", off, no, no, yes, 180},
    {"mniRotate", "mniRotate270", "270°", off, no, no, yes, 270},
    {"mniBrightness", "mniOriginalBrightness", "Original", off, yes, yes, yes, 0},
    {"mniContrast", "mniOriginalContrast", "Original", off, yes, yes, yes, 0},
    {"minGamma", "mniOriginalGamma", "Original", off, yes, yes, yes, 0},
    {"mniBlackAndWhite", "Yes3", "Yes", on, no, no, yes, 0},
    {"mniBlackAndWhite", "No3", "No", on, yes, yes, yes, 0},
    {"mniFrame", "mniGetNewFrames", "Get New Frames", on, no, yes, no, 0},
    {"mniFrame", "mniTransparency", "Transparency", on, no, no, no, 0},
    {"mniTransparency", "mniTrans0", "0%", on, yes, yes, yes, 255},
    {"mniTransparency", "mniTrans25", "25%", on, no, no, yes, 192},
    {"mniTransparency", "mniTrans50", "50%", on, no, no, yes, 128},
    {"mniTransparency", "mniTrans75", "75%", on, no, no, yes, 63},
    {"mniOptions", "mniRunAtStartUp", "Run at Start-up", on, no, yes, no, 0},
    {"mniOptions", "mniSelfCloseDelay", "Self Close Delay", off, no, no, no, 0},
    {"mniRunAtStartUp", "Yes1", "Yes", on, yes, yes, yes, 0},
    {"mniRunAtStartUp", "No1", "No", on, no, no, yes, 0},
    {"mniSelfCloseDelay", "mniNever", "Never", off, yes, yes, yes, 0},
    {"mniHelp", "mniProgramHelp", "Program Help", on, no, no, no, 0},
    {"mniHelp", "mniFAQ", "FAQ", on, no, no, no, 0},
    {"mniHelp", "mniTips", "Tips && Tricks...", on, no, no, no, 0},
    {"mniHelp", "N6", "-", on, no, no, no, 0},
    {"mniHelp", "mniHomepage", "Home Page", on, no, no, no, 0},
    {"mniHelp", "mniCheckforUpdate", "Check for Update", on, no, no, no, 0},
    {"mniHelp", "N5", "-", on, no, no, no, 0},
    {"mniHelp", "mniAbout", "About...", on, no, no, no, 0},
    {"mniMore", "mniGetMoreProducts", "Get More Corvantix Products", on, no, yes, no, 0},
    {"mniMore", "mniRegisterToNewsletter", "Register to the Newsletter", on, no, no, no, 0},
    {"mniMore", "mniSellCorvantixProducts", "Sell Corvantix Products and Earn Money", on, no, no, no, 0},
    {"mniMore", "mniTellaFriendSendEmail", "Tell a Friend (Send e-mail)", on, no, no, no, 0},
};

TEST_F(MainWindow, TheContextMenuTree) {
  TfrmMain frmMain;
  const QMenu& popup = frmMain.PopUpMenu1();
  std::map<std::string, std::vector<std::string>> children;
  for (const MenuRow& r : kMenuRows) {
    SCOPED_TRACE(r.name);
    const QAction* item = frmMain.MenuItem(r.name);
    ASSERT_NE(item, nullptr);
    // Names are collected per parent in table order, which is the order each menu must show.
    children[r.parent].push_back(r.name);
    EXPECT_EQ(item->isSeparator(), std::string(r.caption) == "-");
    if (item->isSeparator()) continue;
    EXPECT_EQ(item->text().toStdString(), r.caption);
    // The captions hold no single &, so no item has an accelerator; "&&" is a literal ampersand.
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << "no accelerator key";
    EXPECT_EQ(item->isEnabled(), r.enabled);
    EXPECT_EQ(item->isChecked(), r.checked);
    EXPECT_EQ(TagOf(item), r.tag);
    // Rows with an empty parent belong to the top menu.
    const QMenu* menu = *r.parent == '\0' ? &popup : SubmenuOf(popup, r.parent);
    ASSERT_NE(menu, nullptr);
    // A submenu item is drawn bold through its font, a plain item by being its menu's default
    // action, so each is checked its own way.
    const bool bold = item->menu() != nullptr ? item->font().bold() : menu->defaultAction() == item;
    EXPECT_EQ(bold, r.is_default) << "drawn bold";
    EXPECT_EQ(item->isCheckable(), r.radio);
    if (r.radio) {
      ASSERT_NE(item->actionGroup(), nullptr);
      EXPECT_TRUE(item->actionGroup()->isExclusive());
    }
  }
  // The order of every menu; the Frame menu holds no frame yet.
  for (const auto& [parent, names] : children) {
    const QMenu* menu = parent.empty() ? &popup : SubmenuOf(popup, parent);
    std::vector<std::string> actual;
    for (const QAction* item : menu->actions()) actual.push_back(item->objectName().toStdString());
    EXPECT_EQ(actual, names) << parent;
  }
  // Radio groups are per submenu: the check of one leaves the others.
  frmMain.MenuItem("No1")->trigger();
  EXPECT_TRUE(frmMain.MenuItem("No1")->isChecked());
  EXPECT_FALSE(frmMain.MenuItem("Yes1")->isChecked());
  EXPECT_TRUE(frmMain.MenuItem("No3")->isChecked());
  // A radio item checks only through its command: "Yes" of "Black && White" has none yet.
  frmMain.MenuItem("Yes3")->trigger();
  EXPECT_FALSE(frmMain.MenuItem("Yes3")->isChecked());
  EXPECT_TRUE(frmMain.MenuItem("No3")->isChecked());
  // A greyed placeholder can never be used.
  frmMain.MenuItem("Yes2")->trigger();
  EXPECT_TRUE(frmMain.MenuItem("No2")->isChecked());
}

TEST_F(MainWindow, TheContextMenuOpensOnARightClickOfTheView) {
  Install("A-frame.plv", test::SimpleFrame(100, 80));
  TfrmMain frmMain;
  frmMain.FormCreate();
  // A context-menu request sent to the view makes the main menu pop up.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(50, 40), frmMain.mapToGlobal(QPoint(50, 40)));
  QCoreApplication::sendEvent(&frmMain.Image321(), &request);
  EXPECT_TRUE(frmMain.PopUpMenu1().isVisible());
  frmMain.PopUpMenu1().hide();
}

// ---- the view widget

struct PointerLog {
  std::vector<std::string> events;
  void Attach(TImage32& view) {
    view.OnMouseDown = [this](TImage32&, TMouseButton b, TShiftState s, int x, int y, TCustomLayer*) {
      // From the expected log: buttons are left 0 and right 1; shift states add shift 1, alt 2,
      // ctrl 4, left 8, right 16, middle 32, double 64.
      events.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + Point(x, y));
    };
    view.OnMouseMove = [this](TImage32&, TShiftState s, int x, int y, TCustomLayer*) {
      events.push_back("move " + std::to_string(s) + " " + Point(x, y));
    };
    view.OnMouseUp = [this](TImage32&, TMouseButton b, TShiftState s, int x, int y, TCustomLayer*) {
      events.push_back("up " + std::to_string(b) + " " + std::to_string(s) + " " + Point(x, y));
    };
    view.OnClick = [this](TImage32&) { events.push_back("click"); };
    view.OnDblClick = [this](TImage32&) { events.push_back("double click"); };
  }
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

void Send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers keys = Qt::NoModifier) {
  // The screen point is worked out from the widget point, so the widget must have a screen
  // position.
  QMouseEvent event(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, buttons, keys);
  QCoreApplication::sendEvent(&w, &event);
}

TEST(Image321, PointerEventsReachTheViewInItsTerms) {
  App();
  TImage32Widget widget;
  widget.SetViewSize(100, 80);
  PointerLog log;
  log.Attach(widget.View());
  constexpr QEvent::Type press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease;
  Send(widget, press, {10, 20}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
  // Only a left press captures the pointer.
  EXPECT_FALSE(widget.View().PointerCaptured()) << "a right press does not capture";
  Send(widget, release, {10, 20}, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
  Send(widget, press, {5, 6}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(widget.View().PointerCaptured());
  // While captured, a move outside the view still reaches it, in view coordinates.
  Send(widget, QEvent::MouseMove, {-7, 90}, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton);
  // A release outside the view ends the capture without a click.
  Send(widget, release, {-7, 90}, Qt::LeftButton, Qt::NoButton);  // outside: no click
  EXPECT_FALSE(widget.View().PointerCaptured());
  Send(widget, press, {3, 4}, Qt::LeftButton, Qt::LeftButton);
  Send(widget, release, {3, 4}, Qt::LeftButton, Qt::NoButton);
  // A double click comes as a down with the double flag, between the double-click event and its
  // release.
  Send(widget, QEvent::MouseButtonDblClick, {3, 4}, Qt::LeftButton, Qt::LeftButton);
  Send(widget, release, {3, 4}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "down 1 17 10,20",  // right, shift + right
                            "up 1 1 10,20",
                            "down 0 14 5,6",  // left, alt + ctrl + left
                            "move 40 -7,90",  // left + middle, outside the view
                            "up 0 0 -7,90",
                            "down 0 8 3,4",
                            "click",
                            "up 0 0 3,4",
                            "double click",
                            "down 0 72 3,4",  // left + double
                            "up 0 0 3,4",     // the second release makes no click
                        }));
}

TEST(Image321, PaintsTheViewsBufferAndMergesRepaintRequests) {
  App();
  TImage32Widget widget;
  widget.SetViewSize(40, 30);
  TBitmapLayer& layer = widget.View().Layers().Add<TBitmapLayer>();
  layer.Bitmap().SetSize(4, 3);
  // Twelve opaque pixels, each a different colour, fill the 4 x 3 bitmap.
  for (int i = 0; i < 12; ++i) layer.Bitmap().Bits()[i] = 0xFF000000u | static_cast<TColor32>(i * 0x102030);
  // The layer is stretched over the whole 40 x 30 view.
  layer.SetLocation({0, 0, 40, 30});
  widget.show();
  int paints = 0;
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      // Returning false lets each paint go on after it is counted.
      if (e->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter(&paints);
  widget.installEventFilter(&counter);
  // The paints that follow show are flushed before the count restarts.
  QCoreApplication::processEvents();
  paints = 0;
  // Five alpha changes, 10 to 50, each asking for a repaint before the events run.
  for (std::uint32_t alpha = 10; alpha < 60; alpha += 10) layer.SetMasterAlpha(alpha);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1) << "five changes, one paint";

  const QImage shot = widget.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(40, 30));
  widget.View().Paint([&shot](const TBitmap32& buffer, const TRect& area) {
    ASSERT_EQ(area, (TRect{0, 0, 40, 30}));
    for (int y = 0; y < 30; y += 7) {
      for (int x = 0; x < 40; x += 9) {
        // The widget's grab and the view's buffer agree on a 9 x 7 grid; only RGB is compared.
        EXPECT_EQ(shot.pixel(x, y) & 0xFFFFFFu, buffer.Pixel(x, y) & 0xFFFFFFu) << x << "," << y;
      }
    }
  });
}


// ---- the picture in the frame

// A picture file of width x height, red at the top left and `colour` elsewhere, as a BMP.
std::string PictureFile(const std::string& path, int width, int height, TColor32 colour = 0x3080C0) {
  // Only the top-left pixel is red; every other pixel is the given colour.
  const std::vector<std::uint8_t> bmp =
      test::Bmp24(width, height, [colour](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : colour; });
  test::WriteFile(path, std::string(bmp.begin(), bmp.end()));
  return path;
}

// Drags files over the view and drops them there, as the desktop does.
bool DropFiles(QWidget& view, const std::vector<std::string>& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &enter);
  // The drop is sent only if the drag enter was accepted as a copy, as on a desktop.
  if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &drop);
  return drop.isAccepted();
}

void SendPress(QWidget& view, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(view.mapToGlobal(local)), button, button, keys);
  QCoreApplication::sendEvent(&view, &press);
}

void SendWheel(QWidget& window, QPoint global, int delta) {
  // The wheel goes to the window, with its window point worked out from the screen point; a delta
  // of 120 is one notch.
  QWheelEvent wheel(QPointF(window.mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&window, &wheel);
}

class PictureWindow : public MainWindow {
 protected:
  // A 300 x 400 frame, loaded.
  void Start(TfrmMain& form) {
    Install("A-frame.plv", test::SimpleFrame(300, 400));
    form.FormCreate();
    ASSERT_EQ(form.size(), QSize(300, 400));
  }
  static std::string Placement() {
    std::string all;
    // X, Y, L, R and S joined by spaces; when none is stored the result is "".
    for (const char* name : {"X", "Y", "L", "R", "S"}) all += (all.empty() ? "" : " ") + Setting(name);
    return all.find_first_not_of(' ') == std::string::npos ? "" : all;
  }
  // Whether a pixel of the stored (JPEG) picture is grey, or the colour 0x3080C0, within the
  // encoder's error.
  static bool Near(TColor32 have, TColor32 want) {
    // Each of the four bytes, alpha included, may differ by at most 3.
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(static_cast<int>((have >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 3) return false;
    }
    return true;
  }
  // The grey of 0x3080C0: (48 * 61 + 128 * 174 + 192 * 21) >> 8 = 114.
  static constexpr TColor32 kGrey = 0xFF727272u;
  static constexpr TColor32 kColour = 0xFF3080C0u;
  std::string File(const std::string& name) const { return home_.Root() + "/" + name; }
};

TEST_F(PictureWindow, ADroppedPictureIsImportedAndCentredTheNextKeepsThePlacement) {
  TfrmMain frmMain;
  Start(frmMain);
  EXPECT_TRUE(Layer(frmMain, 0).Bitmap().Empty()) << "a first start shows no picture";
  // The window itself refuses the drop; only the view inside it accepts files.
  EXPECT_FALSE(DropFiles(frmMain, {PictureFile(File("w.JPG"), 10, 10)})) << "the window itself takes no drop";
  // Only the first file counts; capitals are accepted.
  ASSERT_TRUE(DropFiles(frmMain.Image321(), {PictureFile(File("first.BMP"), 1600, 1200), File("second.png")}));
  EXPECT_TRUE(messages_.empty());
  // The import is stored as a JPEG in the Images folder and recorded as "P".
  EXPECT_EQ(Setting("P"), ImagesFolder() + "y01p0001.jpg");
  // A 1600 x 1200 picture is stored 800 pixels wide.
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().Width(), 800);
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().Height(), 600);
  // A first picture centres on the 300 x 400 frame at (150, 200), grab point 50 50, width 128.
  EXPECT_EQ(Placement(), "150 200 50 50 128");
  // Width 128 at x 150 gives 86 to 214; the height 128 x 600 / 800 = 96 at y 200 gives 152 to 248.
  EXPECT_EQ(Layer(frmMain, 0).Location(), (TFloatRect{86, 152, 214, 248}));

  // Moved and zoomed, then a second picture: it takes the first one's place and width.
  TImage32Widget& view = frmMain.Image321();
  // Ctrl with the left button moves the picture: the press at (150, 200) and the move to (100,
  // 180) carry the centre there.
  SendPress(view, QPoint(150, 200), Qt::LeftButton, Qt::ControlModifier);
  SendMove(view, QPoint(100, 180), QPoint(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(Placement(), "100 180 50 50 128");
  frmMain.Placement().State.ZoomWidth = 200;
  frmMain.Placement().DrawLayerZero(100, 180);
  ASSERT_TRUE(DropFiles(view, {PictureFile(File("square.bmp"), 500, 500)}));
  EXPECT_EQ(Placement(), "100 180 50 50 200");
  // A 200-wide square centred at (100, 180) reaches from 0 to 200 and from 80 to 280.
  EXPECT_EQ(Layer(frmMain, 0).Location(), (TFloatRect{0, 80, 200, 280})) << "the height follows the new picture";

  // Extensions outside the list, or none, are ignored without a message.
  for (const char* name : {"a.tif", "a.jp", "noext"}) {
    test::WriteFile(File(name), "x");
    // These drops are accepted but import nothing: no message and the picture stays 500 wide.
    EXPECT_TRUE(DropFiles(view, {File(name)})) << name;
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().Width(), 500);
}

TEST_F(PictureWindow, AnImportThatStoresNothingSaysSoAndKeepsThePicture) {
  TfrmMain frmMain;
  Start(frmMain);
  frmMain.LDApicture(PictureFile(File("a.bmp"), 40, 30));
  test::WriteFile(File("empty.jpg"), "");
  // An empty file and a missing one each give the "Can not load image." message, hence two
  // messages.
  frmMain.LDApicture(File("empty.jpg"));
  frmMain.LDApicture(File("missing.jpg"));
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].kind, MessageKind::kPlain);
  EXPECT_EQ(messages_[0].text, "Can not load image.");
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().Width(), 40);
  // No override cursor remains once the failed imports return.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is gone";
}

TEST_F(PictureWindow, CtrlOrMiddleMovesShiftZoomsTheWheelZoomsAboutThePointer) {
  TfrmMain frmMain;
  Start(frmMain);
  frmMain.LDApicture(PictureFile(File("a.bmp"), 640, 480));
  TImage32Widget& view = frmMain.Image321();
  // The grabbed picture point follows the pointer.
  SendPress(view, QPoint(118, 176), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
  SendMove(view, QPoint(128, 186), QPoint(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
  // The move by (10, 10) carries the picture and its centre by the same amount.
  EXPECT_EQ(Layer(frmMain, 0).Location(), (TFloatRect{96, 162, 224, 258}));
  EXPECT_EQ(Placement(), "128 186 25 25 128");
  // The middle button moves the picture even with Shift held.
  SendMove(view, QPoint(118, 176), QPoint(), Qt::MiddleButton, Qt::ShiftModifier);
  EXPECT_EQ(Placement(), "118 176 25 25 128");

  // Shift: 100 pixels up from 128 give 228, 300 down then give 64, not -72.
  SendPress(view, QPoint(150, 300), Qt::LeftButton, Qt::ShiftModifier);
  // Moving 100 up from y 300 adds 100 to the width: 128 + 100 = 228.
  SendMove(view, QPoint(170, 200), QPoint(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(frmMain.Placement().State.ZoomWidth, 228);
  SendMove(view, QPoint(170, 500), QPoint(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(frmMain.Placement().State.ZoomWidth, 64);
  // The centre stays at the press point while zooming.
  EXPECT_EQ(Setting("X"), "150") << "zoomed about the mouse-down point";

  // The wheel: one notch up zooms about the pointer.
  frmMain.Placement().ResetImagePosition(300, 400);  // (86, 152, 214, 248)
  const QPoint origin = frmMain.pos();
  // One notch scales the width by 1.12: 128 becomes 143.36, and "S" stores the single-precision
  // value in full.
  SendWheel(frmMain, origin + QPoint(118, 176), 120);
  const TFloatRect r = Layer(frmMain, 0).Location();
  // About the pointer: left 118 - (118 - 86) x 1.12 = 82.16 and bottom 176 + (248 - 176) x 1.12 =
  // 256.64.
  EXPECT_NEAR(r.Left, 82.16, 1e-4);
  EXPECT_NEAR(r.Bottom, 256.64, 1e-4);
  EXPECT_EQ(Placement(), "118 176 25 25 143.360000610352");
  // On the window's left, top and right edges and left of it, the wheel leaves the zoom as it was.
  for (const QPoint edge : {QPoint(0, 100), QPoint(100, 0), QPoint(300, 100), QPoint(-5, 100)}) {
    SendWheel(frmMain, origin + edge, 120);
    EXPECT_EQ(Setting("S"), "143.360000610352") << "no zoom at " << edge.x() << "," << edge.y();
  }
}

TEST_F(PictureWindow, WithoutAPictureGesturesStoreNothingButTheWindowStillMoves) {
  TfrmMain frmMain;
  Start(frmMain);
  TImage32Widget& view = frmMain.Image321();
  SendPress(view, QPoint(30, 40), Qt::LeftButton, Qt::ControlModifier);
  SendMove(view, QPoint(60, 40), QPoint(), Qt::LeftButton, Qt::ControlModifier);
  SendMove(view, QPoint(60, 10), QPoint(), Qt::LeftButton, Qt::ShiftModifier);
  SendWheel(frmMain, frmMain.pos() + QPoint(50, 50), 120);
  // With no picture the wheel still records its anchor but stores nothing.
  EXPECT_EQ(frmMain.Placement().State.AnchorX, 50) << "the wheel's anchor";
  EXPECT_EQ(Placement(), "");
  QCursor::setPos(400, 300);
  SendMove(view, QPoint(60, 10), QPoint(400, 300), Qt::LeftButton, Qt::NoModifier);
  // Plain left drag still moves the window: 400 - 30 = 370 and 300 - 40 = 260.
  EXPECT_EQ(frmMain.pos(), QPoint(370, 260));
  frmMain.MenuItem("mniResetPosition")->trigger();
  EXPECT_EQ(Placement(), "") << "Reset Position without a picture";
}

TEST_F(PictureWindow, BlackAndWhiteYesThenNoLeavesTheColourPictureInItsPlace) {
  TfrmMain frmMain;
  Start(frmMain);
  frmMain.LDApicture(PictureFile(File("a.bmp"), 640, 480));
  frmMain.Placement().State.ZoomWidth = 300;
  // The picture is given a non-default place first so the checks show Black and White keeps it.
  frmMain.Placement().DrawLayerZero(100, 120);
  const TFloatRect placed = Layer(frmMain, 0).Location();
  frmMain.MenuItem("Yes3")->trigger();
  EXPECT_EQ(Setting("BW"), "T");
  EXPECT_TRUE(MenuItemChecked(frmMain, "Yes3"));
  // At (9, 9) the picture is grey, within the JPEG's error.
  EXPECT_PRED2(Near, Layer(frmMain, 0).Bitmap().Pixel(9, 9), kGrey);
  EXPECT_EQ(Layer(frmMain, 0).Location(), placed);
  frmMain.MenuItem("No3")->trigger();
  EXPECT_EQ(Setting("BW"), "");
  EXPECT_TRUE(MenuItemChecked(frmMain, "No3"));
  // "No" restores the colour by decoding the stored picture again, still in its place.
  EXPECT_PRED2(Near, Layer(frmMain, 0).Bitmap().Pixel(9, 9), kColour) << "colour again, decoded anew";
  EXPECT_EQ(Layer(frmMain, 0).Location(), placed);
}

// Runs `answer` on the open-picture dialog once it is shown.
void OnDialog(std::function<void(TOpenPictureDialog&)> answer) {
  // The trigger below blocks in the dialog's own event loop; this zero-delay timer runs inside
  // that loop, when the dialog is the active modal widget.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<TOpenPictureDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

TEST_F(PictureWindow, BrowseOpensInPicturesOrTheLastChoiceAndACancelChangesNothing) {
  TfrmMain frmMain;
  Start(frmMain);
  frmMain.LDApicture(PictureFile(File("a.bmp"), 64, 48));
  frmMain.MenuItem("mniView")->trigger();
  const std::string pictures = home_.Root() + "/Pictures";
  MakeFolders(pictures);
  // The user-dirs file names the Pictures folder; a "BR" of spaces counts as no last choice, so
  // the dialog opens there.
  test::WriteFile(home_.ConfigHome() + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  WriteRegString(SettingsKey, "BR", "   ");
  QString directory;
  QStringList filters;
  OnDialog([&](TOpenPictureDialog& d) {
    directory = d.directory().absolutePath();
    filters = d.nameFilters();
    d.reject();
  });
  frmMain.MenuItem("mniBrowse")->trigger();
  EXPECT_EQ(directory.toStdString(), pictures);
  // Ten filters, the first of them listing all the picture types.
  ASSERT_EQ(filters.size(), 10);
  EXPECT_EQ(filters[0].toStdString(),
            "All (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tga;*.pcx;*.ico;*.wmf) (*.jpg *.jpeg *.png *.gif *.bmp *.tga *.pcx "
            "*.ico *.wmf)");
  EXPECT_EQ(Setting("BR"), "   ") << "cancelled";
  // The preview opened by View is gone even though the dialog was cancelled.
  EXPECT_EQ(FindPreviewWindow(frmMain), nullptr) << "the preview was closed all the same";

  // A choice: stored as "BR" and imported; the pane previews the selection with its size.
  const std::string chosen = PictureFile(pictures + "/beach photo.bmp", 900, 300);
  std::string size_text;
  OnDialog([&](TOpenPictureDialog& d) {
    d.selectFile(QString::fromStdString(chosen));
    // The selection signal is sent by hand so the pane updates as if the user had clicked the
    // file.
    Q_EMIT d.currentChanged(QString::fromStdString(chosen));
    size_text = d.PreviewSize().text().toStdString();
    static_cast<QDialog&>(d).accept();
  });
  frmMain.MenuItem("mniBrowse")->trigger();
  EXPECT_EQ(size_text, "900 x 300");
  EXPECT_EQ(Setting("BR"), chosen);
  // The 900 x 300 choice is stored 800 pixels wide.
  EXPECT_EQ(Layer(frmMain, 0).Bitmap().Width(), 800);
  // The next dialog opens at the last choice, selected.
  OnDialog([&](TOpenPictureDialog& d) {
    // The last choice opens preselected, so the first selected file is that path.
    directory = d.selectedFiles().value(0);
    d.reject();
  });
  frmMain.MenuItem("mniBrowse")->trigger();
  EXPECT_EQ(directory.toStdString(), chosen);
}

TEST_F(PictureWindow, ThePreviewIsOneOpaqueSnapshotScaledToFit) {
  TfrmMain frmMain;
  Start(frmMain);
  frmMain.LDApicture(PictureFile(File("a.bmp"), 800, 400));
  // Alpha 30 stands for the middle of a fade; the preview still shows the picture opaque.
  Layer(frmMain, 0).SetMasterAlpha(30);  // in the middle of a fade
  frmMain.MenuItem("Yes3")->trigger();
  frmMain.Image321().View().DblClick();
  frmMain.Image321().View().DblClick();
  // A second double click reuses the one preview window instead of making another.
  ASSERT_EQ(frmMain.findChildren<QWidget*>(QStringLiteral("PFrm"), Qt::FindDirectChildrenOnly).size(), 1);
  QWidget* preview = FindPreviewWindow(frmMain);
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("Pale Lumen Vista"));
  EXPECT_TRUE(preview->isVisible());
  auto* img = preview->findChild<TImage32Widget*>(QStringLiteral("Img"));
  ASSERT_NE(img, nullptr);
  ASSERT_NE(preview->findChild<QWidget*>(QStringLiteral("Pnl")), nullptr);
  TImage32& view = img->View();
  EXPECT_EQ(view.Bitmap().MasterAlpha(), 255u);
  EXPECT_PRED2(Near, view.Bitmap().Pixel(9, 9), kGrey) << "grey, at the stored resolution";
  EXPECT_EQ(view.Bitmap().Width(), 800);
  frmMain.MenuItem("No3")->trigger();
  // After No the preview stays grey: it holds a copy taken when it opened, not the live layer.
  EXPECT_PRED2(Near, view.Bitmap().Pixel(9, 9), kGrey) << "a snapshot";
  img->SetViewSize(400, 300);
  // 800 x 400 fitted into 400 x 300 is 400 x 200, centred with (300 - 200) / 2 = 50 above and
  // below.
  EXPECT_EQ(view.GetBitmapRect(), (TRect{0, 50, 400, 250})) << "fitted and centred";
  preview->close();
  EXPECT_FALSE(preview->isVisible());
  // Closing only hides the preview; Closer removes it from the window.
  EXPECT_EQ(FindPreviewWindow(frmMain), preview) << "closing only hides it";
  frmMain.Closer();
  EXPECT_EQ(FindPreviewWindow(frmMain), nullptr);
}

}  // namespace
}  // namespace plv
