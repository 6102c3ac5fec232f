#pragma once

#include <QWidget>

#include <string_view>

class QCheckBox;
class QPushButton;

namespace plv {

// The tips window, frmTips: the four mouse controls of the frame window, each with a picture and
// a line of text. Not modal; at most one is open. Closing it stores whether it opens by itself at
// the next start, and frees it.
class TfrmTips : public QWidget {
 public:
  static constexpr int kClientWidth = 493;
  static constexpr int kClientHeight = 381;

  explicit TfrmTips(QWidget* parent = nullptr);

  // Sets the caption.
  void FormCreate();
  // Closes the window.
  void btnCloseClick();
  // A key was released (previewed from every control): Esc closes the window.
  void FormKeyUp(int Key);

  QCheckBox& chkDoNotShowAgain() const { return *chk_do_not_show_again_; }
  QPushButton& btnClose() const { return *btn_close_; }

 protected:
  // FormClose: stores the check box's state where ShowTipsWindow was told, then the window frees
  // itself.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QCheckBox* chk_do_not_show_again_ = nullptr;
  QPushButton* btn_close_ = nullptr;
};

// Shows the tips window, or brings the open one to the front. Remembers the key path and value
// name for the window's close. Without Force, nothing is shown while the value holds a text; a new
// window's box is ticked exactly when the value is empty.
void ShowTipsWindow(std::string_view KeyPath, std::string_view ValueName, bool Force);

// The open tips window; nullptr while none is open.
TfrmTips* TipsWindow();

}  // namespace plv
