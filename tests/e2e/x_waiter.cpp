// The least a Qt program does at rest: one window shown, the event loop waiting for X events. The
// end-to-end tests count its wake-ups beside the program's.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(200, 150);
  window.show();
  return QApplication::exec();
}
