/*
 * Checks the tray icon of the main window. Tray's SetUp installs a 40 × 30 frame and runs
 * FormCreate, so each test starts from a visible window. The tests drive the tray menu PopupMenu2
 * by item name and fake clicks on the icon by emitting its activated signal. They then check
 * visibility of every program window, the minimized state and the fade-in timer.
 */
#include "window/tray_icon.h"

#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/application_windows.h"
#include "window/fading.h"
#include "window/main_window_fixture.h"

namespace plv {
namespace {

// The main window with a frame loaded and shown, as after start-up.
class Tray : public test::MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    Install("A-frame.plv", test::SimpleFrame(40, 30));
    form_.FormCreate();
    ASSERT_TRUE(form_.isVisible());
  }
  // Looks the item up by its object name, so renamed captions do not matter.
  void Choose(const char* name) { FindMenuItem(form_.PopupMenu2(), name)->trigger(); }
  // Emits the signal the platform would send on a click on the icon.
  void Activate(QSystemTrayIcon::ActivationReason reason) { emit form_.TrayIcon1().activated(reason); }

  TfrmMain form_;
};

TEST_F(Tray, TheHeartIconWithoutTooltipAndItsMenu) {
  QSystemTrayIcon& icon = form_.TrayIcon1();
  EXPECT_TRUE(icon.isVisible());
  EXPECT_TRUE(icon.toolTip().isEmpty());
  EXPECT_EQ(icon.contextMenu(), &form_.PopupMenu2());
  // The pixels are converted to ARGB32 first, so that qAlpha and qRed read one fixed layout.
  const QImage art = icon.icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(art.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(art.pixel(0, 15)), 0) << "the corners around the heart are clear";
  const QRgb inside = art.pixel(8, 7);
  EXPECT_LT(qRed(inside), 100) << "dark grey inside";
  EXPECT_LE(std::abs(qRed(inside) - qBlue(inside)), 8) << "grey, not coloured";
  const QRgb rim = art.pixel(2, 7);
  EXPECT_GT(qRed(rim), qBlue(rim) + 60) << "a gold rim";

  std::vector<std::string> items;
  for (const QAction* item : form_.PopupMenu2().actions()) {
    // Each entry becomes "objectName caption", with "-" for a separator. This makes order, names
    // and captions one comparison.
    items.push_back(item->objectName().toStdString() + " " + (item->isSeparator() ? "-" : item->text().toStdString()));
    EXPECT_TRUE(item->isEnabled());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"mniHideToTry2 Hide", "MenuItem4 -", "mniShow Open Pale Lumen Vista",
                                              "mniExit2 Exit"}));
  // The default action is the item Qt draws in bold.
  EXPECT_EQ(form_.PopupMenu2().defaultAction(), FindMenuItem(form_.PopupMenu2(), "mniShow")) << "drawn bold";
}

// Every window of the program hides and comes back; open menus close.
TEST_F(Tray, HideAndOpenTakeEveryWindowOfTheProgram) {
  // A plain top-level widget, so hiding must reach windows the form does not own.
  QWidget other;  // a second window of the program, as the tips window
  other.show();
  // An open popup of the other menu, which hiding and showing must both close.
  form_.PopUpMenu1().popup(form_.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(form_.PopUpMenu1().isVisible());

  Choose("mniHideToTry2");
  EXPECT_FALSE(form_.isVisible());
  EXPECT_FALSE(other.isVisible());
  EXPECT_FALSE(form_.PopUpMenu1().isVisible());
  EXPECT_TRUE(form_.ApplicationWindows().Minimized());
  EXPECT_EQ(Layer(form_, 0).Bitmap().MasterAlpha(), 0u) << "no fade: the picture keeps its alpha";

  Choose("mniHideToTry2");  // hidden already: nothing changes
  EXPECT_TRUE(form_.ApplicationWindows().Minimized());

  // The fade-in timer is switched off first, so that finding it enabled afterwards proves showing
  // started it.
  form_.Fading().TimFadeIn.SetEnabled(false);
  Choose("mniShow");
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(other.isVisible());
  EXPECT_FALSE(form_.PopUpMenu1().isVisible());
  EXPECT_FALSE(form_.ApplicationWindows().Minimized());
  EXPECT_TRUE(form_.Fading().TimFadeIn.Enabled());
}

TEST_F(Tray, ALeftClickOrADoubleClickBringsTheWindowBack) {
  for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
    // Each reason hides the window again first, so both reasons are tested from the hidden state.
    SCOPED_TRACE(reason);
    Choose("mniHideToTry2");
    ASSERT_FALSE(form_.isVisible());
    form_.Fading().TimFadeIn.SetEnabled(false);
    Activate(reason);
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(form_.Fading().TimFadeIn.Enabled());
  }
  // Shown already: still shown, and the fade-in is started.
  form_.Fading().TimFadeIn.SetEnabled(false);
  Activate(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(form_.Fading().TimFadeIn.Enabled());
  // The middle button and the context request do not show anything by themselves.
  Choose("mniHideToTry2");
  // Both these reasons leave the hidden window hidden.
  Activate(QSystemTrayIcon::MiddleClick);
  Activate(QSystemTrayIcon::Context);
  EXPECT_FALSE(form_.isVisible());
}

// Uses a fresh form per pass rather than form_, since exiting leaves a form hidden and its fade-in
// stopped.
TEST_F(Tray, ExitShutsDownFromBothStates) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    TfrmMain form;
    form.FormCreate();
    if (hidden) FindMenuItem(form.PopupMenu2(), "mniHideToTry2")->trigger();
    FindMenuItem(form.PopupMenu2(), "mniExit2")->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Fading().TimFadeIn.Enabled());
  }
}

}  // namespace
}  // namespace plv
