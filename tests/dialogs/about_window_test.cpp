/*
 * Tests the about dialog under Qt: that every way of closing it ends as rejected, its flags and
 * fixed size, the placement of its controls, its texts and memory figures, the grey squares
 * painted behind them, and the addresses its links open. Each test goes through WhileOpen, which
 * starts a 10 ms poll that runs the test's action once the dialog is visible and a one-minute
 * guard that cancels it, then calls the opening function, which returns only after the dialog
 * closes. Every action must close the dialog itself, or the guard fires and the test fails.
 */
#include <unistd.h>

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/web_addresses.h"
#include "dialogs/about_window.h"
#include "dialogs/dialog_fixture.h"
#include "support/fake_opener.h"
#include "window/main_window.h"

namespace plv {
namespace {

class AboutWindowTest : public test::DialogTest {
 protected:
  // Opens the about window with open (ShowAboutWindow by default), runs action once it is shown,
  // and returns when open returns. Fails, and ends the window, when that takes a minute.
  void WhileOpen(const std::function<void(TfrmAbout&)>& action, const std::function<void()>& open = ShowAboutWindow) {
    // The poll keeps firing while the dialog stays open, so this flag limits the action to one
    // run.
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    // The timeouts are delivered by the event loop that runs while the dialog is shown; until
    // AboutWindow() reports a visible dialog the callback does nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TfrmAbout* about = AboutWindow();
      if (ran || about == nullptr || !about->isVisible()) return;
      ran = true;
      action(*about);
    });
    bool gave_up = false;
    QTimer guard;
    guard.setSingleShot(true);
    // After a minute the dialog is cancelled so open returns and the test fails instead of
    // hanging.
    QObject::connect(&guard, &QTimer::timeout, [&gave_up] {
      gave_up = true;
      CancelAboutWindow();
    });
    // Both timers must start before open, because open does not return while the dialog is shown.
    poll.start();
    guard.start(60000);
    open();
    EXPECT_TRUE(ran) << "the window never showed";
    EXPECT_FALSE(gave_up) << "the window did not close";
    // AboutWindow() being null after the close shows the dialog was released.
    EXPECT_EQ(AboutWindow(), nullptr) << "freed when it closed";
  }

  template <typename T = QWidget>
  static T& Part(TfrmAbout& about, const char* name) {
    // Throws rather than returning null, so a missing control fails the test with its name.
    T* part = about.findChild<T*>(QLatin1String(name));
    if (part == nullptr) throw std::runtime_error(std::string("no ") + name);
    return *part;
  }
};

TEST_F(AboutWindowTest, EveryGestureClosesItAsCancelled) {
  // Other keys leave it open.
  WhileOpen([](TfrmAbout& about) {
    // Neither key is a closing gesture, so the dialog is still visible afterwards, and the action
    // closes it itself.
    QTest::keyClick(&about, Qt::Key_A);
    QTest::keyClick(&Part(about, "edtAppFolder"), Qt::Key_Space);
    EXPECT_TRUE(about.isVisible());
    about.btnCancelClick();
  });

  // Needed by the rows that use the main window's menu item and its Closer.
  TfrmMain frmMain;
  const struct {
    const char* gesture;
    std::function<void(TfrmAbout&)> close;
  } rows[] = {
      {"Close", [](TfrmAbout& w) { QTest::mouseClick(&Part<QPushButton>(w, "btnCancel"), Qt::LeftButton); }},
      {"Esc, on its release",
       [](TfrmAbout& w) {
         // The press alone must leave the dialog open; it closes on the release.
         QTest::keyPress(&Part(w, "btnCancel"), Qt::Key_Escape);
         EXPECT_TRUE(w.isVisible()) << "not on the press";
         QTest::keyRelease(&Part(w, "btnCancel"), Qt::Key_Escape);
       }},
      {"Enter, on its press, in a folder field", [](TfrmAbout& w) { QTest::keyPress(&Part(w, "edtAppFolder"), Qt::Key_Return); }},
      {"Enter of the keypad", [](TfrmAbout& w) { QTest::keyPress(&w, Qt::Key_Enter, Qt::KeypadModifier); }},
      {"the close box", [](TfrmAbout& w) { w.close(); }},
      {"another application became active", [](TfrmAbout& w) { w.ApplicationEvents1Deactivate(); }},
      {"a second ShowAboutWindow", [](TfrmAbout&) { ShowAboutWindow(); }},
      {"the menu's About... again", [&frmMain](TfrmAbout&) { frmMain.MenuItem("mniAbout")->trigger(); }},
      // Last: the program's end leaves no event loop to run after it.
      {"Exit: the main window's Closer", [&frmMain](TfrmAbout&) { frmMain.Closer(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.gesture);
    // Starts as Accepted, so if finished never fires the check below fails.
    QDialog::DialogCode result = QDialog::Accepted;
    WhileOpen([&](TfrmAbout& about) {
      EXPECT_TRUE(about.isModal());
      // Connected inside the action because the dialog exists only while it is shown.
      QObject::connect(&about, &QDialog::finished, [&result](int code) { result = static_cast<QDialog::DialogCode>(code); });
      r.close(about);
    });
    EXPECT_EQ(result, QDialog::Rejected);
  }
}

TEST_F(AboutWindowTest, TheMenuOpensItAboveEverythingAtItsFixedSize) {
  TfrmMain frmMain;
  WhileOpen(
      [](TfrmAbout& about) {
        EXPECT_EQ(about.windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        // 492 x 394 matches kAboutLayout: Panel2 starts at y 369 and is 25 high, 369 + 25 = 394.
        EXPECT_EQ(about.size(), QSize(492, 394));
        // Equal minimum and maximum width hold the width fixed.
        EXPECT_EQ(about.minimumWidth(), about.maximumWidth());
        EXPECT_EQ(about.windowTitle(), QStringLiteral("Pale Lumen Vista"));
        about.btnCancelClick();
      },
      [&frmMain] { frmMain.MenuItem("mniAbout")->trigger(); });
}

// Rows give object name, x, y, width, height and text. Panel1 (y 0 to 25) and Panel2 (y 369 to
// 394) are the bands whose colour is sampled at y 12 and 380 further down.
const test::LayoutRow kAboutLayout[] = {
    {"Panel1", 0, 0, 492, 25, nullptr},
    {"Label10", 4, 3, 0, 0, "About"},
    {"Image1", 17, 42, 32, 32, nullptr},
    {"lblTitle", 57, 47, 424, 20, "Pale Lumen Vista"},
    {"lblVersion", 57, 68, 424, 43, nullptr},
    {"Label1", 57, 174, 0, 0, "Home page:"},
    {"lblHomePage", 132, 173, 0, 0, nullptr},
    {"Label2", 57, 190, 0, 0, "Support e-mail:"},
    {"lblSupportMail", 132, 189, 0, 0, nullptr},
    {"Label3", 57, 206, 0, 0, "Newsletter:"},
    {"lblNewsletter", 132, 205, 0, 0, nullptr},
    {"Image2", 14, 250, 100, 30, nullptr},
    {"Shape1", 114, 265, 368, 2, nullptr},
    {"Label6", 57, 289, 0, 0, "Memory available:"},
    {"Label4", 168, 289, 0, 0, nullptr},
    {"Label7", 57, 305, 0, 0, "System resources:"},
    {"Label5", 168, 305, 0, 0, nullptr},
    {"Label9", 57, 321, 0, 0, "Application folder:"},
    {"edtAppFolder", 168, 321, 309, 15, nullptr},
    {"Label8", 57, 337, 0, 0, "Application data folder:"},
    {"edtTntRoamingAppDataFolder", 168, 337, 309, 15, nullptr},
    {"Panel2", 0, 369, 492, 25, nullptr},
    {"btnCancel", 428, 2, 59, 22, nullptr},
};

TEST_F(AboutWindowTest, LayoutTextsFiguresAndSquares) {
  WhileOpen([](TfrmAbout& about) {
    test::ExpectLayout(about, kAboutLayout);
    const auto text = [&about](const char* name) { return Part<QLabel>(about, name).text(); };

    // The version text: three lines in the box, the version for this system first.
    const QStringList version = text("lblVersion").split(QLatin1Char('\n'));
    ASSERT_EQ(version.size(), 3);
    EXPECT_TRUE(version[0].startsWith(QStringLiteral("1.8.0.0 for "))) << version[0].toStdString();
    EXPECT_TRUE(version[0].endsWith(QStringLiteral("\u00AE")));
    // The closing line is 36 characters long, the same length about_texts_test checks for
    // AboutClosingLine.
    EXPECT_EQ(version[2].size(), 36);

    // Links: the addresses themselves, blue, underlined, the hand over them.
    EXPECT_EQ(text("lblHomePage").toStdString(), ProductPageUrl);
    EXPECT_EQ(text("lblSupportMail").toStdString(), SupportMailAddress);
    EXPECT_EQ(text("lblNewsletter").toStdString(), NewsletterPageUrl);
    for (const char* name : {"lblHomePage", "lblSupportMail", "lblNewsletter"}) {
      QLabel& link = Part<QLabel>(about, name);
      EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255)) << name;
      EXPECT_TRUE(link.font().underline()) << name;
      EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor) << name;
    }

    // All the machine's memory, grouped by thousands; the load in percent.
    const std::uint64_t kilobytes = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE) / 1024;
    const QString memory = text("Label4");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(,\\d{3})* KB$")).match(memory).hasMatch())
        << memory.toStdString();
    // Removing the commas and the three characters " KB" leaves the number, for example "2,097,152
    // KB" becomes 2097152.
    EXPECT_EQ(QString(memory).remove(QLatin1Char(',')).chopped(3).toULongLong(), kilobytes);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3} %$")).match(text("Label5")).hasMatch())
        << text("Label5").toStdString();

    // The folders with their trailing "/", in fields the user may edit, outside the tab order.
    for (const auto& [name, folder] : {std::pair{"edtAppFolder", AppFolder()}, std::pair{"edtTntRoamingAppDataFolder", AppDataFolder()}}) {
      QLineEdit& field = Part<QLineEdit>(about, name);
      EXPECT_EQ(field.text().toStdString(), folder) << name;
      EXPECT_TRUE(field.text().endsWith(QLatin1Char('/'))) << name;
      EXPECT_FALSE(field.hasFrame()) << name;
      EXPECT_FALSE(field.isReadOnly()) << name;
      EXPECT_EQ(field.focusPolicy(), Qt::ClickFocus) << name;
    }
    // The application folder is a fixed path ending in "/".
    EXPECT_EQ(AppFolder(), "/opt/Pale Lumen Vista/");

    // Every text fits: the left column ends before the values, boxes hold their lines.
    for (const auto& [label, value_left] : {std::pair{"Label1", 132}, {"Label2", 132}, {"Label3", 132}, {"Label6", 168},
                                            {"Label7", 168}, {"Label9", 168}, {"Label8", 168}}) {
      // Each label must end more than 2 pixels before its value column, at x 132 or 168 as in
      // kAboutLayout.
      EXPECT_LT(Part(about, label).geometry().right(), value_left - 2) << label;
      EXPECT_EQ(QFontInfo(Part(about, label).font()).family(), QStringLiteral("Liberation Sans"));
    }
    for (const char* name : {"lblTitle", "lblVersion"}) {
      const QLabel& box = Part<QLabel>(about, name);
      test::ExpectTextFits(box, box.width(), box.height());
    }
    for (const char* name : {"lblHomePage", "lblSupportMail", "lblNewsletter", "Label4", "Label5"}) {
      // Values must end at least 4 pixels inside the dialog's right edge.
      EXPECT_LT(Part(about, name).geometry().right(), about.width() - 4) << name;
    }

    // The squares behind everything: the first row, greys 233 to 255 left to right, and white
    // between them.
    const QImage shot = about.grab().toImage();
    // At width 492 there are 12 columns of 6 squares, 72 in all.
    EXPECT_EQ(about.Squares().size(), 72u);
    for (int i = 0; i < 12; ++i) {
      const int grey = 233 + 2 * i;
      // Columns are 36 pixels apart from x 4, so x = 36i + 8 lies inside square i and y 41 inside
      // the first row, which starts at 37; the grey climbs 2 per column, from 233 to 255 in column
      // 11.
      EXPECT_EQ(QColor(shot.pixel(36 * i + 8, 41)), QColor(grey, grey, grey)) << "column " << i;
    }
    for (int j = 0; j < 6; ++j) EXPECT_EQ(QColor(shot.pixel(8, 36 * j + 41)), QColor(233, 233, 233)) << "row " << j;
    // Squares are 9 pixels wide, so x 20 falls between columns (4 to 12 and 40 to 48), and y 47
    // falls between the first row (37 to 45) and the second.
    EXPECT_EQ(QColor(shot.pixel(20, 41)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(8, 47)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(300, 12)), QColor(125, 154, 189)) << "the top band";
    EXPECT_EQ(QColor(shot.pixel(300, 380)), QColor(125, 154, 189)) << "the bottom band";
    // Shape1 is 2 pixels high from y 265, so rows 265 and 266 are black and 267 is the white
    // below.
    EXPECT_EQ(QColor(shot.pixel(300, 265)), QColor(Qt::black)) << "the rule";
    EXPECT_EQ(QColor(shot.pixel(300, 267)), QColor(Qt::white)) << "two pixels high";
    // The program's icon and the logo are drawn.
    const auto drawn = [&shot](QRect area) {
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          if (QColor(shot.pixel(x, y)).lightness() < 150) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(drawn(QRect(17, 42, 32, 32))) << "Image1";
    EXPECT_TRUE(drawn(QRect(14, 250, 100, 30))) << "Image2";
    about.btnCancelClick();
  });
}

TEST_F(AboutWindowTest, TheLinksOpenTheirAddresses) {
  // The fake opener records each address the dialog opens; Next returns them in order.
  test::FakeOpener opener(home_.Root());
  WhileOpen([&opener](TfrmAbout& about) {
    const struct {
      const char* link;
      std::string address;
    } rows[] = {
        {"lblHomePage", std::string(ProductPageUrl)},
        {"lblSupportMail", "mailto:" + std::string(SupportMailAddress) + "?subject=&Body="},
        {"lblNewsletter", std::string(NewsletterPageUrl)},
    };
    // The mail link opens a mailto address with an empty subject and body.
    for (const auto& r : rows) {
      QTest::mouseClick(&Part(about, r.link), Qt::LeftButton);
      EXPECT_EQ(opener.Next(), r.address) << r.link;
    }
    // A press that ends outside the link is no click.
    QWidget& link = Part(about, "lblHomePage");
    // Pressed at (2, 2) inside the label, released at (-5, -5) outside it, so nothing is opened;
    // the next address recorded must therefore be the newsletter's.
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(&Part(about, "lblNewsletter"), Qt::LeftButton);
    EXPECT_EQ(opener.Next(), NewsletterPageUrl);
    EXPECT_TRUE(about.isVisible());
    about.btnCancelClick();
  });
}

}  // namespace
}  // namespace plv
