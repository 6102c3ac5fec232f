/*
 * Opens the tips window through the main window's timer and menu and through ShowTipsWindow, then
 * checks when it opens, how each way of closing stores the MsgTips setting, and its layout and
 * drawing. TipsWindow() gives the one open instance or null. Closing schedules a deferred
 * deletion, so tests call ProcessDeletes before checking that the window is gone or what the store
 * holds. A ticked box removes the value, so the window shows again; a cleared box leaves "T" in
 * the store. TearDown deletes any window still open so the next test starts with none.
 */
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/dialog_fixture.h"
#include "dialogs/tips_window.h"
#include "window/main_window.h"

namespace plv {
namespace {

class TipsWindowTest : public test::DialogTest {
 protected:
  void TearDown() override {
    // Deleting a null pointer does nothing, so this also holds when the test already closed and
    // freed its window.
    delete TipsWindow();
    DialogTest::TearDown();
  }
  // A closed window is deleted through a posted DeferredDelete event; sending those events now
  // frees it without running an event loop, so TipsWindow() and a QPointer can be checked straight
  // away.
  static void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static int OpenTipsWindows() {
    int count = 0;
    // Only visible top-level tips windows are counted, so a second instance would give a count
    // other than 1.
    for (const QWidget* w : QApplication::topLevelWidgets()) count += dynamic_cast<const TfrmTips*>(w) != nullptr && w->isVisible();
    return count;
  }
};

TEST_F(TipsWindowTest, OnAFirstStartTheTimerOpensItOnceWithTheBoxTicked) {
  TfrmMain frmMain;
  QTimer& timTips = frmMain.timTips();
  EXPECT_FALSE(timTips.isActive()) << "disabled until the last step of FormCreate";
  frmMain.FormCreate();
  EXPECT_TRUE(timTips.isActive());
  EXPECT_EQ(timTips.interval(), 1000);
  EXPECT_EQ(TipsWindow(), nullptr);

  // The tick, without waiting the second.
  timTips.setInterval(0);
  // With interval 0 the running timer fires on the next pass of the event loop, which qWaitFor
  // runs for up to 10 seconds until the window exists.
  ASSERT_TRUE(QTest::qWaitFor([] { return TipsWindow() != nullptr; }, 10000));
  EXPECT_FALSE(timTips.isActive()) << "it fires once per run";
  TfrmTips& tips = *TipsWindow();
  EXPECT_TRUE(tips.isVisible());
  EXPECT_FALSE(tips.isModal());
  EXPECT_TRUE(tips.chkDoNotShowAgain().isChecked());
  // Focus starts on Close, and one Tab moves it to the box.
  EXPECT_EQ(tips.focusWidget(), &tips.btnClose());
  QTest::keyClick(&tips.btnClose(), Qt::Key_Tab);
  EXPECT_EQ(tips.focusWidget(), &tips.chkDoNotShowAgain()) << "focus order: Close, then the box";

  // Closed with the box ticked: nothing is stored, so it opens again at the next start.
  tips.btnCloseClick();
  // The deferred deletion must run before TipsWindow() can read null.
  ProcessDeletes();
  EXPECT_EQ(TipsWindow(), nullptr);
  EXPECT_TRUE(MsgTipsAbsent());
}

TEST_F(TipsWindowTest, AfterItsBoxWasClearedItOpensOnlyFromTheMenu) {
  // A stored "T" is what a cleared box leaves, so the timer's tick must not open the window.
  WriteRegString(SettingsKey, "MsgTips", "T");
  TfrmMain frmMain;
  // Calling the tick handler directly stands in for the timer firing.
  frmMain.timTipsTimer();
  EXPECT_EQ(TipsWindow(), nullptr);
  EXPECT_FALSE(frmMain.timTips().isActive());

  frmMain.MenuItem("mniTips")->trigger();
  ASSERT_NE(TipsWindow(), nullptr);
  EXPECT_FALSE(TipsWindow()->chkDoNotShowAgain().isChecked());
  TipsWindow()->chkDoNotShowAgain().setChecked(true);
  TipsWindow()->close();
  ProcessDeletes();
  EXPECT_TRUE(MsgTipsAbsent()) << "ticking the box and closing deletes the value";
}

TEST_F(TipsWindowTest, EveryWayOfClosingStoresTheBox) {
  const struct {
    const char* gesture;
    bool ticked;
    std::function<void(TfrmTips&)> close;
  } rows[] = {
      {"Close, box cleared", false, [](TfrmTips& w) { QTest::mouseClick(&w.btnClose(), Qt::LeftButton); }},
      {"Close, box ticked", true, [](TfrmTips& w) { QTest::mouseClick(&w.btnClose(), Qt::LeftButton); }},
      {"Esc released over the focused button", false,
       [](TfrmTips& w) {
         // The window closes when Esc is released, not when it is pressed, so the press alone must
         // leave it visible.
         QTest::keyPress(&w.btnClose(), Qt::Key_Escape);
         EXPECT_TRUE(w.isVisible()) << "not on the press";
         QTest::keyRelease(&w.btnClose(), Qt::Key_Escape);
       }},
      {"Esc released over the box", true, [](TfrmTips& w) { QTest::keyClick(&w.chkDoNotShowAgain(), Qt::Key_Escape); }},
      {"the close box", false, [](TfrmTips& w) { w.close(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.gesture);
    // Each row shows a fresh window with the box ticked and then sets the box itself, so no row
    // depends on the row before it.
    ShowTipsWindow(SettingsKey, "MsgTips", true);
    // A QPointer turns null once the window is deleted, which proves the window was freed and not
    // just hidden.
    QPointer<TfrmTips> tips = TipsWindow();
    ASSERT_NE(tips, nullptr);
    tips->chkDoNotShowAgain().setChecked(r.ticked);
    r.close(*tips);
    ProcessDeletes();
    EXPECT_EQ(TipsWindow(), nullptr);
    EXPECT_EQ(tips, nullptr) << "freed";
    // Ticked means the value is removed; cleared means "T" is written.
    if (r.ticked) {
      EXPECT_TRUE(MsgTipsAbsent());
    } else {
      EXPECT_EQ(MsgTips(), "T");
    }
  }
}

TEST_F(TipsWindowTest, TheMenuRaisesTheOpenWindowInsteadOfASecond) {
  TfrmMain frmMain;
  frmMain.MenuItem("mniTips")->trigger();
  TfrmTips* first = TipsWindow();
  ASSERT_NE(first, nullptr);
  first->chkDoNotShowAgain().setChecked(false);
  frmMain.MenuItem("mniTips")->trigger();
  // Neither a second menu click nor a timer tick creates a new window while one is open.
  frmMain.timTipsTimer();
  EXPECT_EQ(TipsWindow(), first);
  EXPECT_EQ(OpenTipsWindows(), 1);
  EXPECT_FALSE(first->chkDoNotShowAgain().isChecked()) << "the box keeps its state";
}

TEST_F(TipsWindowTest, EndingTheProgramWhileItIsOpenStoresNothing) {
  TfrmMain frmMain;
  frmMain.MenuItem("mniTips")->trigger();
  ASSERT_NE(TipsWindow(), nullptr);
  TipsWindow()->chkDoNotShowAgain().setChecked(false);
  // The box is cleared first so that any write would leave "T"; ending the main window must still
  // leave the store without a MsgTips value.
  frmMain.Closer();
  EXPECT_TRUE(MsgTipsAbsent());
}

// Width and height 0 mean the element is sized to its text. Only Label1 and Label2 have a fixed
// 330 by 26 box. chkDoNotShowAgain's place is relative to its parent Panel2, because pos() is
// given in the parent's coordinates.
const test::LayoutRow kTipsLayout[] = {
    {"Panel1", 0, 0, 493, 25, nullptr},
    {"Label10", 4, 3, 0, 0, "Tips & Tricks"},
    {"Label5", 14, 50, 0, 0, "Basic frame and image controls:"},
    {"Image4", 98, 96, 35, 49, nullptr},
    {"Label4", 146, 114, 0, 0, "Left mouse button to move the frame."},
    {"Image3", 98, 152, 35, 49, nullptr},
    {"Label3", 146, 170, 0, 0, "Right mouse button to open menu."},
    {"Image2", 14, 208, 119, 49, nullptr},
    {"Label1", 146, 220, 330, 26, "Shift key + left mouse button or mouse wheel to zoom the image inside\nthe frame."},
    {"Image1", 14, 264, 119, 49, nullptr},
    {"Label2", 146, 276, 330, 26, "Ctrl key + left mouse button or middle mouse button to move the image\ninside the frame."},
    {"Panel2", 0, 356, 493, 25, nullptr},
    {"chkDoNotShowAgain", 4, 4, 113, 17, "Show this window."},
    {"btnClose", 429, 2, 59, 22, "Close"},
};

TEST_F(TipsWindowTest, LayoutTextsColoursAndPictures) {
  ShowTipsWindow(SettingsKey, "MsgTips", false);
  ASSERT_NE(TipsWindow(), nullptr);
  TfrmTips& tips = *TipsWindow();
  EXPECT_EQ(tips.size(), QSize(493, 381));
  EXPECT_EQ(tips.minimumSize(), tips.maximumSize()) << "a fixed border";
  EXPECT_EQ(tips.windowTitle(), QStringLiteral("Pale Lumen Vista"));
  const Qt::WindowFlags flags = tips.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));

  test::ExpectLayout(tips, kTipsLayout);
  // Every text fits its box, or the room up to the window's edge.
  for (const QLabel* label : tips.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const bool boxed = label->objectName() == QStringLiteral("Label1") || label->objectName() == QStringLiteral("Label2");
    // Label1 and Label2 must fit their 330 by 26 box. Any other label may run to 4 pixels short of
    // the window's right edge, measured from its x in window coordinates: at window x 146 that
    // allows 493 - 4 - 146 = 343 pixels.
    test::ExpectTextFits(*label, boxed ? 330 : tips.width() - 4 - label->mapTo(&tips, QPoint(0, 0)).x(),
                         boxed ? 26 : label->height());
    EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
  }
  EXPECT_LE(tips.chkDoNotShowAgain().sizeHint().width(), 113) << "the box and its text fit";
  const QPushButton& close = tips.btnClose();
  // 12 pixels are allowed for the button's margins around its caption.
  EXPECT_LE(close.fontMetrics().horizontalAdvance(close.text()) + 12, 59) << "the caption fits";
  EXPECT_EQ(tips.findChild<QLabel*>(QStringLiteral("Label10"))->font().pixelSize(), 16);
  EXPECT_EQ(tips.findChild<QLabel*>(QStringLiteral("Label4"))->font().pixelSize(), 10);
  EXPECT_EQ(tips.chkDoNotShowAgain().parentWidget()->objectName(), QStringLiteral("Panel2"));

  // grab() renders the window into a pixmap, so the colour checks don't depend on what else is on
  // screen.
  const QImage shot = tips.grab().toImage();
  const auto at = [&shot](int x, int y) { return QColor(shot.pixel(x, y)); };
  EXPECT_EQ(at(300, 12), QColor(128, 0, 64)) << "the top band";
  EXPECT_EQ(at(300, 370), QColor(128, 0, 64)) << "the bottom band";
  EXPECT_EQ(at(300, 80), QColor(Qt::white)) << "the window";
  // The band's light text: some pixel of "Tips & Tricks" is near RGB(249, 253, 255).
  bool light_text = false;
  // Scans the top band where Label10 is drawn and stops at the first pixel lighter than 240.
  for (int x = 4; x < 100 && !light_text; ++x) {
    for (int y = 3; y < 22; ++y) light_text = light_text || at(x, y).lightness() > 240;
  }
  EXPECT_TRUE(light_text);
  // The pictures are there: the left button lit in the first mouse, the right one in the second.
  const auto burgundy = [](QColor c) { return c.red() > 100 && c.green() < 80; };
  // The offsets from the artwork test (11 and 24 across, 16 down) are added to each image's place;
  // the two wide pictures also add 84 for where the mouse starts.
  EXPECT_TRUE(burgundy(at(98 + 11, 96 + 16)));
  EXPECT_FALSE(burgundy(at(98 + 24, 96 + 16)));
  // In the second mouse it is the right button that is lit.
  EXPECT_TRUE(burgundy(at(98 + 24, 152 + 16)));
  EXPECT_TRUE(burgundy(at(14 + 84 + 11, 208 + 16)));
  EXPECT_TRUE(burgundy(at(14 + 84 + 11, 264 + 16)));
}

}  // namespace
}  // namespace plv
