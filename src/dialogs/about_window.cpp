/*
 * Builds and runs the modal about window. The constructor places labels, links, fields and bands
 * at fixed coordinates but leaves their texts empty. FormActivate fills them on every show and
 * every window activation, so the memory figures and folders are read again each time. Key events
 * from the window, and from its controls through the filter that PreviewKeysOf installs, all go to
 * HandleKey, which closes on Enter's press or Esc's release. A function-static QPointer tracks the
 * open window for ShowAboutWindow, AboutWindow and CancelAboutWindow, and it becomes null by
 * itself once that window is destroyed.
 */
#include "dialogs/about_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "app/number_text.h"
#include "app/platform_services.h"
#include "app/program_folders.h"
#include "app/web_addresses.h"
#include "dialogs/about_texts.h"
#include "dialogs/artwork_files.h"
#include "dialogs/dialog_look.h"
#include "dialogs/link_label.h"
#include "platform/memory_status.h"

namespace plv {

namespace {

const QColor kBandColour{125, 154, 189};
const QColor kTitleColour{0, 95, 140};

// Built on first use; because it is a QPointer, it reads as null again once the window it pointed
// to has been deleted.
QPointer<TfrmAbout>& Reference() {
  static QPointer<TfrmAbout> window;
  return window;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A label of a fixed size whose text wraps inside it.
QLabel* MakeBox(QWidget& parent, const char* name, int left, int top, int width, int height, const QFont& font) {
  QLabel* label = MakeLabel(parent, name, QString(), left, top, font, kTitleColour);
  label->setFixedSize(width, height);
  label->setWordWrap(true);
  return label;
}

TLinkLabel* MakeLink(QWidget& parent, const char* name, int left, int top) {
  auto* link = new TLinkLabel(QString(), &parent);
  link->setObjectName(QLatin1String(name));
  QFont underlined = DialogFont(kBodyTextPixels);
  underlined.setUnderline(true);
  link->setFont(underlined);
  link->move(left, top);
  return link;
}

// A borderless field whose text the user may select and copy; not a tab stop.
QLineEdit* MakeFolderField(QWidget& parent, const char* name, int left, int top) {
  auto* field = new QLineEdit(&parent);
  field->setObjectName(QLatin1String(name));
  field->setFrame(false);
  field->setFocusPolicy(Qt::ClickFocus);
  field->setTextMargins(0, 0, 0, 0);
  // The text's top where the label beside it has its own.
  field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  field->setGeometry(left, top, 309, 15);
  return field;
}

// File names are bytes; shown the way the system's file names are decoded.
QString FolderText(const std::string& folder) { return QFile::decodeName(QByteArray::fromStdString(folder)); }

void SetLinkText(TLinkLabel& link, std::string_view text) {
  link.setText(FromUtf8(text));
  link.adjustSize();
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmAbout"));
  // Every control is placed at absolute coordinates for 492 x 394, and MakeBand reads the window's
  // size. The size must therefore be set before the bands are made; for example, the bottom band
  // goes at y = 394 - 25 = 369.
  setFixedSize(kClientWidth, kClientHeight);
  FillBackground(*this, Qt::white);
  const QFont body = DialogFont(kBodyTextPixels);
  setFont(body);
  setWindowIcon(ProgramIconPixmap());

  QWidget* top = MakeBand(*this, "Panel1", kBandColour, Qt::TopEdge);
  MakeLabel(*top, "Label10", QStringLiteral("About"), 4, 3, DialogFont(kHeadingPixels), kBandTextColour);

  image1_ = MakePicture(*this, "Image1", QPixmap(), 17, 42);
  image1_->setFixedSize(32, 32);
  lbl_title_ = MakeBox(*this, "lblTitle", 57, 47, 424, 20, DialogFont(kHeadingPixels, true));
  lbl_version_ = MakeBox(*this, "lblVersion", 57, 68, 424, 43, DialogFont(kBodyTextPixels, true));

  MakeLabel(*this, "Label1", QStringLiteral("Home page:"), 57, 174, body);
  lbl_home_page_ = MakeLink(*this, "lblHomePage", 132, 173);
  // The lambdas capture this; the links are children of the window, so they are deleted with it
  // and never call into a freed window.
  lbl_home_page_->OnClick = [this] { lblHomePageClick(); };
  MakeLabel(*this, "Label2", QStringLiteral("Support e-mail:"), 57, 190, body);
  lbl_support_mail_ = MakeLink(*this, "lblSupportMail", 132, 189);
  lbl_support_mail_->OnClick = [this] { lblSupportMailClick(); };
  MakeLabel(*this, "Label3", QStringLiteral("Newsletter:"), 57, 206, body);
  lbl_newsletter_ = MakeLink(*this, "lblNewsletter", 132, 205);
  lbl_newsletter_->OnClick = [this] { lblNewsletterClick(); };

  MakePicture(*this, "Image2", ArtworkPixmap(kMakerLogoGif), 14, 250);
  auto* rule = new QWidget(this);
  rule->setObjectName(QStringLiteral("Shape1"));
  FillBackground(*rule, Qt::black);
  rule->setGeometry(114, 265, 368, 2);

  MakeLabel(*this, "Label6", QStringLiteral("Memory available:"), 57, 289, body);
  memory_ = MakeLabel(*this, "Label4", QString(), 168, 289, body);
  MakeLabel(*this, "Label7", QStringLiteral("System resources:"), 57, 305, body);
  memory_load_ = MakeLabel(*this, "Label5", QString(), 168, 305, body);
  MakeLabel(*this, "Label9", QStringLiteral("Application folder:"), 57, 321, body);
  edt_app_folder_ = MakeFolderField(*this, "edtAppFolder", 168, 321);
  MakeLabel(*this, "Label8", QStringLiteral("Application data folder:"), 57, 337, body);
  edt_app_data_folder_ = MakeFolderField(*this, "edtTntRoamingAppDataFolder", 168, 337);

  QWidget* bottom = MakeBand(*this, "Panel2", kBandColour, Qt::BottomEdge);
  auto* btn_cancel = new QPushButton(QStringLiteral("Close"), bottom);
  btn_cancel->setObjectName(QStringLiteral("btnCancel"));
  btn_cancel->setGeometry(428, 2, 59, 22);
  connect(btn_cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Focus starts on Close, but Enter there is still caught first by HandleKey and closes the
  // window as cancelled.
  btn_cancel->setFocus();

  // Any state other than active (inactive, hidden or suspended) closes the window, so switching to
  // another application dismisses it.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) ApplicationEvents1Deactivate();
  });
  // Must come after every control has been created, because only the children that exist at this
  // point get the filter.
  PreviewKeysOf(*this);
  CentreOnScreen(*this);
}

void TfrmAbout::FormActivate() {
  setWindowTitle(QStringLiteral("Pale Lumen Vista"));
  // Recomputed from the current width. At 492 the grid has n = (492 - 36) / 36 - 1 = 11, which
  // gives 12 columns of 6 squares.
  squares_ = GreySquares(width());
  image1_->setPixmap(ProgramIconPixmap());
  lbl_title_->setText(QStringLiteral("Pale Lumen Vista"));
  lbl_version_->setText(FromUtf8(AboutVersionText()));
  SetLinkText(*lbl_home_page_, ProductPageUrl);
  SetLinkText(*lbl_support_mail_, SupportMailAddress);
  SetLinkText(*lbl_newsletter_, NewsletterPageUrl);
  const TMemoryStatus memory = GlobalMemoryStatus();
  memory_->setText(FromUtf8(MemoryText(memory.TotalPhys, ThousandsSeparator())));
  memory_->adjustSize();
  memory_load_->setText(FromUtf8(MemoryLoadText(memory.MemoryLoad)));
  memory_load_->adjustSize();
  edt_app_folder_->setText(FolderText(AppFolder()));
  // setText leaves the cursor at the end of the text; putting it back at 0 shows the start of a
  // path longer than the 309-pixel field.
  edt_app_folder_->setCursorPosition(0);
  edt_app_data_folder_->setText(FolderText(AppDataFolder()));
  edt_app_data_folder_->setCursorPosition(0);
  update();
}

void TfrmAbout::btnCancelClick() { reject(); }

void TfrmAbout::FormKeyUp(int Key) {
  if (Key == Qt::Key_Escape) reject();
}

void TfrmAbout::FormKeyPress(char32_t Key) {
  if (Key == U'\r') reject();
}

void TfrmAbout::ApplicationEvents1Deactivate() {
  // A deactivation that arrives while the window is hidden, before exec shows it or after it has
  // closed, does nothing.
  if (isVisible()) reject();
}

void TfrmAbout::lblHomePageClick() { ShellOpen(std::string(ProductPageUrl)); }
void TfrmAbout::lblSupportMailClick() { ComposeMail(std::string(SupportMailAddress), "", ""); }
void TfrmAbout::lblNewsletterClick() { ShellOpen(std::string(NewsletterPageUrl)); }

bool TfrmAbout::event(QEvent* event) {
  // Filled before the event is passed on, so the texts are refreshed each time the window becomes
  // active again.
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

bool TfrmAbout::HandleKey(const QKeyEvent& event) {
  // Returns true for every event it consumes: the press of Enter, which closes the window, and the
  // press of Esc. Esc's press closes nothing, but swallowing it keeps QDialog's own Esc handling
  // from closing the window on the press.
  if (event.type() == QEvent::KeyPress) {
    // Enter types a carriage return, as Ctrl+M does.
    const bool carriage_return = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
                                 event.text() == QStringLiteral("\r");
    if (carriage_return) {
      FormKeyPress(U'\r');
      return true;
    }
    // Esc closes on its release, not here.
    return event.key() == Qt::Key_Escape;
  }
  // Auto-repeated releases are skipped, so holding Esc closes the window only on the real release.
  if (event.type() == QEvent::KeyRelease && !event.isAutoRepeat() && event.key() == Qt::Key_Escape) {
    FormKeyUp(event.key());
    return true;
  }
  return false;
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Key events of every child arrive here through PreviewKeysOf. The static_cast holds because the
  // type test lets only key events through.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
      HandleKey(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(*event)) QDialog::keyPressEvent(event);
}

void TfrmAbout::keyReleaseEvent(QKeyEvent* event) {
  if (!HandleKey(*event)) QDialog::keyReleaseEvent(event);
}

void TfrmAbout::paintEvent(QPaintEvent* event) {
  // The base paint runs first, so the squares are drawn over the filled white background. Child
  // widgets paint after their parent, so the controls cover the squares.
  QDialog::paintEvent(event);
  QPainter painter(this);
  for (const TGreySquare& s : squares_) painter.fillRect(s.Left, s.Top, s.Size, s.Size, QColor(s.Grey, s.Grey, s.Grey));
}

void TfrmAbout::showEvent(QShowEvent* event) {
  // Filled before the first paint too, for a desktop that never makes it the active window.
  FormActivate();
  QDialog::showEvent(event);
}

void ShowAboutWindow() {
  // A call made from inside the running window's event loop finds the window here; it closes that
  // window as cancelled and does not open another.
  if (TfrmAbout* open = Reference()) {
    open->reject();
    return;
  }
  // Freed, and the reference cleared, on every path, errors included.
  const std::unique_ptr<TfrmAbout> window = std::make_unique<TfrmAbout>();
  // Set before exec, so AboutWindow and CancelAboutWindow can reach the window while its event
  // loop runs. When the unique_ptr deletes the window on return, this pointer becomes null.
  Reference() = window.get();
  window->exec();
  ProcessMessages();
}

TfrmAbout* AboutWindow() { return Reference(); }

void CancelAboutWindow() {
  if (TfrmAbout* open = Reference()) open->reject();
}

}  // namespace plv
