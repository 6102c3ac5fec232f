#pragma once

#include <QWidget>

namespace plv {

// The main window, frmMain: a borderless window that floats on the desktop without a taskbar
// entry. Until a frame is loaded it keeps its design place and size and shows only its black
// background. Its class name is "Pale Lumen Vista".
class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesignLeft = 309;
  static constexpr int kDesignTop = 211;
  static constexpr int kDesignClientWidth = 144;
  static constexpr int kDesignClientHeight = 137;
  static constexpr const char* kWindowClassName = "Pale Lumen Vista";

  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Restores the user's last state, step by step in a fixed order. A step's error is not caught
  // here: it skips the remaining steps, and the caller hands it to the central error handler.
  void FormCreate();

  // Runs each time the window is about to be shown.
  void FormShow();

  // The orderly shutdown of the tray menu's "Exit": stops what runs, lets pending messages run,
  // and closes the window, which ends the program.
  void Closer();

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace plv
