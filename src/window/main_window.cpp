#include "window/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPalette>

#include "app/platform_services.h"
#include "window/x11_window.h"

namespace plv {

namespace {

// The program shows no taskbar button; the main window is its only window on the desktop.
constexpr bool HideTaskbarButton = true;

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Pale Lumen Vista"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setGeometry(kDesignLeft, kDesignTop, kDesignClientWidth, kDesignClientHeight);
  winId();  // the native window exists from here on, as the window class does
  SetWindowClass(*this, "PaleLumenVista", kWindowClassName);
}

TfrmMain::~TfrmMain() {
  // FormDestroy: the drop targets that FormCreate attaches are detached here.
}

void TfrmMain::FormCreate() {
  // Each step restores one part of the last state, in this order:
  //  1. drop targets on the window and on the view;
  //  2. the shared entry stream for package entries;
  //  3. the frame package named on the command line ("SHP" + path) is installed;
  //  4. the Frame menu is filled from the catalogue; with no frame the message
  //     "Frames not found, reinstalling the program may solve this problem." is shown and
  //     steps 5 to 7 are skipped;
  //  5. the window position from "Q" and "T";
  //  6. the frame to show: "U", or the one just installed;
  //  7. LoadFrame, which brings the stored picture and its placement;
  //  8. the "Run at Start-up" check mark from the log-on start entry;
  //  9. the transparency menu by OsVersionClass, and the stored transparency level;
  // 10. the fade-in and tips timers start.
  // Each step is added here, at its place, together with the code it calls.
}

void TfrmMain::FormShow() {
  // The window manager forgets the state when the window is hidden: set it before every show.
  if (HideTaskbarButton) SetSkipTaskbarState(*this);
}

void TfrmMain::Closer() {
  // The fade timers stop here (first), and the picture preview window is freed (second).
  ProcessMessages();
  // An open about window ends as cancelled here.
  ProcessMessages();
  close();
}

void TfrmMain::setVisible(bool visible) {
  if (visible && !isVisible()) FormShow();
  QWidget::setVisible(visible);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program; a tool window alone would not end the event loop.
  event->accept();
  QCoreApplication::quit();
}

}  // namespace plv
