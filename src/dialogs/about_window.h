#pragma once

#include <QDialog>

#include <vector>

#include "dialogs/grey_squares.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace plv {

class TLinkLabel;

// The about window, frmAbout: the product's name, version and rights, its links, the machine's
// memory and the program's folders. Modal and above other windows; any simple gesture closes it
// as cancelled: "Close", Esc (on release), Enter (on press), the close box, another application
// becoming active, a second ShowAboutWindow, the program's shutdown.
class TfrmAbout : public QDialog {
 public:
  static constexpr int kClientWidth = 492;
  static constexpr int kClientHeight = 394;

  explicit TfrmAbout(QWidget* parent = nullptr);

  // Fills the window; runs each time it becomes the active window.
  void FormActivate();

  void btnCancelClick();
  // A key was released: Esc closes.
  void FormKeyUp(int Key);
  // A character was typed: a carriage return (Enter) closes.
  void FormKeyPress(char32_t Key);
  // The application stopped being the active one.
  void ApplicationEvents1Deactivate();

  void lblHomePageClick();
  void lblSupportMailClick();
  void lblNewsletterClick();

  // The squares behind the controls, as the last activation laid them out.
  const std::vector<TGreySquare>& Squares() const { return squares_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // True when the key event closed the window.
  bool HandleKey(const QKeyEvent& event);

  std::vector<TGreySquare> squares_;
  QLabel* image1_ = nullptr;
  QLabel* lbl_title_ = nullptr;
  QLabel* lbl_version_ = nullptr;
  TLinkLabel* lbl_home_page_ = nullptr;
  TLinkLabel* lbl_support_mail_ = nullptr;
  TLinkLabel* lbl_newsletter_ = nullptr;
  QLabel* memory_ = nullptr;       // Label4
  QLabel* memory_load_ = nullptr;  // Label5
  QLineEdit* edt_app_folder_ = nullptr;
  QLineEdit* edt_app_data_folder_ = nullptr;
};

// Opens the about window and waits until it closes, then frees it; while it is open, ends it as
// cancelled instead.
void ShowAboutWindow();

// The open about window; nullptr while none is open.
TfrmAbout* AboutWindow();

// Ends the open about window as cancelled, if one is open (the program's shutdown).
void CancelAboutWindow();

}  // namespace plv
