/*
 * Builds the non-modal tips window and keeps at most one open through a QPointer that Qt clears
 * when the window is deleted. ShowTipsWindow records where the setting lives, reads it, and
 * creates or raises the window. Closing the window by button, by Esc or from the title bar goes
 * through closeEvent, which writes the check box's state to that place. A ticked box deletes the
 * value, so the next start without Force shows the window again; an unticked one stores "T" and
 * keeps it hidden.
 */
#include "dialogs/tips_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <string>

#include "app/settings.h"
#include "dialogs/artwork_files.h"
#include "dialogs/dialog_look.h"

namespace plv {

namespace {

const QColor kBandColour{128, 0, 64};

// A QPointer is used so the pointer turns null by itself once WA_DeleteOnClose has freed the
// window.
QPointer<TfrmTips>& Reference() {
  static QPointer<TfrmTips> window;
  return window;
}

// Where ShowTipsWindow was last told to keep the setting; the close writes there.
struct TSettingPlace {
  std::string KeyPath;
  std::string ValueName;
};

// Kept apart from the window because it is set even on calls that show nothing, and it is read
// only at close.
TSettingPlace& RememberedPlace() {
  static TSettingPlace place;
  return place;
}

// One tip: a picture at its place and its text beside it, in a box of a fixed size when the text
// runs over two lines.
struct TTip {
  const char* PictureName;
  std::string_view Picture;
  int PictureLeft, PictureTop;
  const char* LabelName;
  const char* Text;
  int LabelLeft, LabelTop, LabelWidth, LabelHeight;  // 0 x 0: sized to the text
};

// The two long texts carry their own line break and get a fixed 330 x 26 box; the short ones keep
// the size MakeLabel gives them.
constexpr TTip kTips[] = {
    {"Image4", kTipsLeftButtonGif, 98, 96, "Label4", "Left mouse button to move the frame.", 146, 114, 0, 0},
    {"Image3", kTipsRightButtonGif, 98, 152, "Label3", "Right mouse button to open menu.", 146, 170, 0, 0},
    {"Image2", kTipsShiftLeftButtonGif, 14, 208, "Label1",
     "Shift key + left mouse button or mouse wheel to zoom the image inside\nthe frame.", 146, 220, 330, 26},
    {"Image1", kTipsCtrlLeftButtonGif, 14, 264, "Label2",
     "Ctrl key + left mouse button or middle mouse button to move the image\ninside the frame.", 146, 276, 330, 26},
};

}  // namespace

TfrmTips::TfrmTips(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmTips"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kClientWidth, kClientHeight);
  FillBackground(*this, Qt::white);
  setFont(DialogFont(kBodyTextPixels));
  setWindowIcon(ProgramIconPixmap());

  QWidget* top = MakeBand(*this, "Panel1", kBandColour, Qt::TopEdge);
  MakeLabel(*top, "Label10", QStringLiteral("Tips & Tricks"), 4, 3, DialogFont(kHeadingPixels), kBandTextColour);
  MakeLabel(*this, "Label5", QStringLiteral("Basic frame and image controls:"), 14, 50, DialogFont(kHeadingPixels));
  for (const TTip& tip : kTips) {
    MakePicture(*this, tip.PictureName, ArtworkPixmap(tip.Picture), tip.PictureLeft, tip.PictureTop);
    QLabel* label = MakeLabel(*this, tip.LabelName, QString::fromUtf8(tip.Text), tip.LabelLeft, tip.LabelTop, font());
    if (tip.LabelWidth > 0) label->setFixedSize(tip.LabelWidth, tip.LabelHeight);
  }

  QWidget* bottom = MakeBand(*this, "Panel2", kBandColour, Qt::BottomEdge);
  chk_do_not_show_again_ = new QCheckBox(QStringLiteral("Show this window."), bottom);
  chk_do_not_show_again_->setObjectName(QStringLiteral("chkDoNotShowAgain"));
  chk_do_not_show_again_->setGeometry(4, 4, 113, 17);
  btn_close_ = new QPushButton(QStringLiteral("Close"), bottom);
  btn_close_->setObjectName(QStringLiteral("btnClose"));
  btn_close_->setGeometry(429, 2, 59, 22);
  connect(btn_close_, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  // Tab moves from Close to the box, and Close holds the focus when the window opens.
  setTabOrder(btn_close_, chk_do_not_show_again_);
  btn_close_->setFocus();

  PreviewKeysOf(*this);
  FormCreate();
  CentreOnScreen(*this);
}

void TfrmTips::FormCreate() { setWindowTitle(QStringLiteral("Pale Lumen Vista")); }

void TfrmTips::btnCloseClick() { close(); }

void TfrmTips::FormKeyUp(int Key) {
  if (Key == Qt::Key_Escape) close();
}

void TfrmTips::closeEvent(QCloseEvent* event) {
  const TSettingPlace& place = RememberedPlace();
  if (chk_do_not_show_again_->isChecked()) {
    // Ticked means show again: with the value gone, the next unforced ShowTipsWindow finds it
    // empty and opens.
    DeleteRegValue(place.KeyPath, place.ValueName);
  } else {
    WriteRegString(place.KeyPath, place.ValueName, "T");
  }
  event->accept();
  // The window is freed once it has closed (WA_DeleteOnClose); from now on none is open.
  Reference() = nullptr;
}

bool TfrmTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // An Esc released anywhere in the window is consumed here, so the control that had the focus
    // does not also act on it; held-down repeats are ignored.
    if (!key->isAutoRepeat() && key->key() == Qt::Key_Escape) {
      FormKeyUp(key->key());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmTips::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) FormKeyUp(event->key());
}

void ShowTipsWindow(std::string_view KeyPath, std::string_view ValueName, bool Force) {
  RememberedPlace() = {std::string(KeyPath), std::string(ValueName)};
  const std::string value = ReadRegString(KeyPath, ValueName);
  // Example: with value "T" and Force false, the call returns before any window exists; with Force
  // true and value "T", it opens a window with the box unticked.
  if (!Force && !value.empty()) return;
  TfrmTips* window = Reference();
  if (window == nullptr) {
    window = new TfrmTips();
    Reference() = window;
    window->chkDoNotShowAgain().setChecked(value.empty());
    window->show();
  }
  window->raise();
  window->activateWindow();
}

TfrmTips* TipsWindow() { return Reference(); }

}  // namespace plv
