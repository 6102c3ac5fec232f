#include <QApplication>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/platform_services.h"
#include "window/main_window.h"

namespace plv {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "PaleLumenVista";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TEST(MainWindow, ABorderlessBlackToolWindowAtItsDesignPlace) {
  App();
  TfrmMain frmMain;
  frmMain.FormCreate();
  frmMain.show();
  EXPECT_EQ(frmMain.objectName(), QStringLiteral("frmMain"));
  EXPECT_EQ(frmMain.geometry(), QRect(309, 211, 144, 137));
  EXPECT_EQ(frmMain.frameGeometry(), frmMain.geometry()) << "no border";
  const Qt::WindowFlags flags = frmMain.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "no taskbar entry of its own";
  const QImage shot = frmMain.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(144, 137));
  for (const QPoint p : {QPoint(0, 0), QPoint(72, 68), QPoint(143, 136)}) {
    EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  }
}

TEST(MainWindow, CloserLetsMessagesRunAndEndsTheProgram) {
  App();
  TfrmMain frmMain;
  frmMain.show();
  int messages = 0;
  SetProcessMessagesHandler([&messages] {
    ++messages;
    QCoreApplication::processEvents();
  });
  QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.Closer(); });
  bool ended_by_closer = true;
  QTimer::singleShot(5000, [&ended_by_closer] {
    ended_by_closer = false;
    QCoreApplication::quit();
  });
  QApplication::exec();
  SetProcessMessagesHandler(nullptr);
  EXPECT_TRUE(ended_by_closer);
  EXPECT_FALSE(frmMain.isVisible());
  EXPECT_EQ(messages, 2);
}

}  // namespace
}  // namespace plv
