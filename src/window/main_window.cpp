#include "window/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <QWheelEvent>

#include <unistd.h>

#include <vector>

#include "app/number_text.h"
#include "app/platform_services.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "app/web_addresses.h"
#include "codecs/bitmap.h"
#include "dialogs/about_window.h"
#include "dialogs/tips_window.h"
#include "frames/frame_catalogue.h"
#include "frames/frame_install.h"
#include "frames/frame_names.h"
#include "frames/rejected_frame_message.h"
#include "frames/unscramble_package.h"
#include "frames/unzip_to_image.h"
#include "picture/busy_cursor.h"
#include "picture/drop_target.h"
#include "picture/gestures.h"
#include "picture/image32_widget.h"
#include "picture/open_picture_dialog.h"
#include "picture/picture_files.h"
#include "picture/picture_import.h"
#include "picture/placement.h"
#include "picture/preview_window.h"
#include "platform/ascii_case.h"
#include "platform/locale_text.h"
#include "platform/screen.h"
#include "window/application_windows.h"
#include "window/context_menu.h"
#include "window/fading.h"
#include "window/message_box.h"
#include "window/transparency.h"
#include "window/tray_icon.h"
#include "window/window_placement.h"
#include "window/x11_window.h"

namespace plv {

namespace {

// The program shows no taskbar button; the main window is its only window on the desktop.
constexpr bool HideTaskbarButton = true;

// The log-on start value under RunKey.
constexpr std::string_view kRunValueName = "Pale Lumen Vista";

// The frame items and the separator before them carry Tag 1.
constexpr int kFrameItemTag = 1;

// A frame item's name as its package file gives it, byte for byte: the caption only shows it, and
// a file name that is not UTF-8 has no exact caption.
constexpr const char* kFrameNameProperty = "FrameName";

std::string FrameNameOf(const QAction* item) { return item->property(kFrameNameProperty).toByteArray().toStdString(); }

// Qt sends a window's whole shape in one request, which the X server refuses above about 32,700
// rectangles (without BIG-REQUESTS), leaving the window invisible without a word. Larger shapes
// go to the X server in parts.
constexpr std::size_t kLargestQtShape = 30000;

// The Run value's data: the running executable's full path in double quotes.
std::string RunCommand() { return "\"" + ExecutableFile() + "\""; }

QRegion ToQRegion(const TRegion& region) {
  std::vector<QRect> rects;
  rects.reserve(region.Rects().size());
  for (const TRect& r : region.Rects()) rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
  QRegion result;
  result.setRects(rects.data(), static_cast<int>(rects.size()));
  return result;
}

bool FileExists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Pale Lumen Vista"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setGeometry(kDesignLeft, kDesignTop, kDesignClientWidth, kDesignClientHeight);

  image321_ = new TImage32Widget(this);
  image321_->setObjectName(QStringLiteral("Image321"));
  image321_->SetViewSize(kDesignClientWidth, kDesignClientHeight);
  TImage32& view = image321_->View();
  SetUpFrameView(view);
  view.OnMouseDown = [this](TImage32& sender, TMouseButton button, TShiftState shift, int x, int y,
                            TCustomLayer* layer) { Image321MouseDown(sender, button, shift, x, y, layer); };
  view.OnMouseMove = [this](TImage32& sender, TShiftState shift, int x, int y, TCustomLayer* layer) {
    Image321MouseMove(sender, shift, x, y, layer);
  };
  view.OnDblClick = [this](TImage32&) { mniViewClick(nullptr); };
  placement_ = std::make_unique<TPicturePlacement>(view);
  drop_picture_target_ = new TDropFileTarget(this);
  drop_picture_target_->OnDragOver = [this] { DropPictureTargetDragOver(); };
  drop_picture_target_->OnDrop = [this](const std::vector<std::string>& files) { DropPictureTargetDrop(files); };
  view.OnClick = [this](TImage32& sender) { Image321Click(sender); };
  application_windows_ = std::make_unique<TApplicationWindows>();
  fading_ = std::make_unique<TPictureFade>(view, [this] { application_windows_->Minimize(); });
  window_alpha_ = std::make_unique<TWindowAlpha>(*this);

  popup_menu_ = BuildMenu(PopUpMenu1Items(), *this, this);
  popup_menu_->setObjectName(QStringLiteral("PopUpMenu1"));
  frame_menu_ = SubmenuOf(*popup_menu_, "mniFrame");
  frame_items_ = new QActionGroup(frame_menu_);
  connect(popup_menu_, &QMenu::aboutToShow, this, &TfrmMain::PopUpMenu1Popup);
  image321_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(image321_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { popup_menu_->popup(image321_->mapToGlobal(pos)); });

  // Disabled until the last step of FormCreate.
  tim_tips_ = new QTimer(this);
  tim_tips_->setObjectName(QStringLiteral("timTips"));
  tim_tips_->setInterval(1000);
  connect(tim_tips_, &QTimer::timeout, this, &TfrmMain::timTipsTimer);

  winId();  // the native window exists from here on, as the window class does
  SetWindowClass(*this, "PaleLumenVista", kWindowClassName);

  popup_menu2_ = BuildMenu(PopupMenu2Items(), *this, this);
  popup_menu2_->setObjectName(QStringLiteral("PopupMenu2"));
  tray_icon1_ = CreateTrayIcon1(*this, *popup_menu2_);
}

TfrmMain::~TfrmMain() {
  // FormDestroy: the drop targets that FormCreate attached are detached.
  drop_picture_target_->Detach();
}

void TfrmMain::FormCreate() {
  // Each step restores one part of the last state, in this order:
  //  1. drop targets on the window and on the view: the window itself accepts no drop (a widget
  //     refuses them unless it asks for them), the view accepts files;
  drop_picture_target_->Attach(*image321_);

  //  2. the shared entry stream for package entries, empty;
  EntryStream().Clear();

  //  3. the frame package named on the command line ("SHP" + path) is installed;
  const TInstallArgument install = ParseInstallArgument(ParamStr(1));
  install_name_ = install.InstallName;
  std::string install_target;
  if (install.Requested) {
    install_target = InstallTarget(FramesFolder(), install_name_);
    InstallFramePackage(install.Rest, install_target);
  }

  //  4. the Frame menu is filled from the catalogue; with no frame the message is shown and
  //     steps 5 to 7 are skipped;
  if (FillFramesInPopUp() > 0) {
    //  5. the window position from "Q" and "T";
    RestoreWindowPosition();

    //  6. the frame to show: "U", or the one just installed;
    //     (unless the copy failed or the scan deleted the copied package);
    std::string frame_name = ReadRegString(SettingsKey, "U");
    if (install.Requested && FileExists(install_target)) frame_name = FrameFileToDisplayName(install_name_);

    //  7. LoadFrame, which brings the stored picture and its placement;
    LoadFrame(frame_name);
  } else {
    ShowMessage("Frames not found, reinstalling the program may solve this problem.");
  }

  //  8. the "Run at Start-up" check mark from the log-on start entry;
  CheckRunAtStartUp();

  //  9. the transparency menu by OsVersionClass, and the stored transparency level;
  if (QAction* level = TransparencyLevelToRestore(*popup_menu_, OsVersionClass())) mniTransClick(level);

  // 10. the fade-in timer starts, and the tips timer.
  fading_->TimFadeIn.SetEnabled(true);
  tim_tips_->start();
}

void TfrmMain::FormShow() {
  // The window manager forgets the state when the window is hidden: set it before every show.
  if (HideTaskbarButton) SetSkipTaskbarState(*this);
}

void TfrmMain::Closer() {
  fading_->DisableBoth();
  FreePreviewPicture();
  ProcessMessages();
  // An open about window ends as cancelled.
  CancelAboutWindow();
  ProcessMessages();
  close();
}

// ---- frames

int TfrmMain::FillFramesInPopUp() {
  const std::vector<std::string> names = ScanFramesFolder(FramesFolder(), [](const std::string& file_name) {
    ShowInformation(RejectedFrameMessage(ShowableText(FrameFileToDisplayName(file_name))));
  });
  int result = -1;
  if (!names.empty()) {
    AddFrameItem("-");
    ++result;
  }
  first_frame_index_ = static_cast<int>(frame_menu_->actions().size());
  for (const std::string& name : names) {
    AddFrameItem(FrameFileToDisplayName(name));
    ++result;
  }
  return result;
}

void TfrmMain::AddFrameItem(const std::string& Caption) {
  auto* item = new QAction(frame_menu_);
  const QString caption = QString::fromStdString(ShowableText(Caption));
  if (Caption == "-") {
    item->setSeparator(true);
  } else {
    // Shown exactly as it is written: an "&" of a display name is no accelerator.
    item->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
  }
  item->setProperty("Caption", caption);
  item->setProperty(kFrameNameProperty, QByteArray::fromStdString(Caption));
  SetTag(item, kFrameItemTag);
  item->setCheckable(true);
  frame_items_->addAction(item);
  frame_menu_->addAction(item);
  connect(item, &QAction::triggered, this, [this, item] { OnFrameSelect(item); });
}

void TfrmMain::OnFrameSelect(QAction* Sender) { LoadFrame(FrameNameOf(Sender)); }

bool TfrmMain::LoadFrame(std::string FrameName) {
  hide();
  std::string temp_file;
  // Runs on every exit, errors included.
  struct TCleanUp {
    TfrmMain& form;
    const std::string& temp_file;
    ~TCleanUp() {
      if (!temp_file.empty()) unlink(temp_file.c_str());
      form.ShowAndBringToFront();
    }
  } clean_up{*this, temp_file};

  // The walk does not stop at the first match: the last matching item keeps the check mark.
  bool matched = false;
  const QList<QAction*> items = frame_menu_->actions();
  for (QAction* item : items) {
    if (TagOf(item) == kFrameItemTag && EqualIgnoringAsciiCase(FrameNameOf(item), FrameName)) {
      SetItemChecked(item);
      matched = true;
    }
  }
  if (!matched && first_frame_index_ < items.size()) {
    QAction* first = items[first_frame_index_];
    FrameName = FrameNameOf(first);
    SetItemChecked(first);
  }

  const std::string package_file = FindFramePackage(FramesFolder(), DisplayNameToFrameFile(FrameName));
  if (package_file.empty()) return false;
  temp_file = UnscrambleToTempArchive(package_file);
  if (temp_file.empty()) return false;

  AssembleFrame(temp_file, image321_->View(), *this, outline_bitmap_, picture_start_alpha_);
  LoadImage(ReadRegString(SettingsKey, "P"));
  CheckPosition(true);
  WriteRegString(SettingsKey, "U", FrameName);
  return true;
}

void TfrmMain::SetWindowRegion(TRegion region) {
  window_region_ = std::move(region);
  const std::vector<TRect>& rects = window_region_.Rects();
  // Qt cannot give a window an empty shape (an empty mask means none) nor a very large one.
  if ((rects.empty() || rects.size() > kLargestQtShape) && IsX11Window(*this)) {
    clearMask();
    SetX11WindowShape(*this, rects);
    return;
  }
  setMask(ToQRegion(window_region_));
}

void TfrmMain::SetClientSize(int width, int height) {
  resize(width, height);
  image321_->SetViewSize(width, height);
}

void TfrmMain::ShowAndBringToFront() {
  show();
  raise();
  activateWindow();
}

// ---- placement

void TfrmMain::RestoreWindowPosition() {
  const std::string left = ReadRegString(SettingsKey, "Q");
  move(left.empty() ? PrimaryScreenSize().Width - width() - kScreenMargin : StrToInt(left), y());
  const std::string top = ReadRegString(SettingsKey, "T");
  move(x(), top.empty() ? kScreenMargin - FrameOffsetY : StrToInt(top));
}

void TfrmMain::CheckPosition(bool FromWindow) {
  TPoint start{x(), y()};
  if (!FromWindow) {
    const QPoint cursor = QCursor::pos();
    start = {cursor.x() - grab_x_, cursor.y() - grab_y_};
  }
  const TPoint place = ClampToScreen(start, width(), height(), PrimaryScreenSize());
  move(place.X, place.Y);
  // Called for every move of a window drag: both values in one replacement of the store.
  WriteRegStrings(SettingsKey, {{"Q", IntToStr(x())}, {"T", IntToStr(y())}});
}

// ---- the view's pointer events

void TfrmMain::Image321MouseDown(TImage32&, TMouseButton, TShiftState, int X, int Y, TCustomLayer*) {
  placement_->CalcZoomPercent(X, Y);
  last_drag_y_ = Y;
  grab_x_ = X;
  grab_y_ = Y;
}

void TfrmMain::Image321MouseMove(TImage32&, TShiftState Shift, int X, int Y, TCustomLayer*) {
  TPlacementState& state = placement_->State;
  switch (GestureRuleFor(Shift)) {
    case TGestureRule::MovePicture:
      placement_->DrawLayerZero(static_cast<float>(X), static_cast<float>(Y));
      break;
    case TGestureRule::ZoomPicture:
      state.ZoomWidth = state.ZoomWidth + static_cast<float>(last_drag_y_ - Y);
      last_drag_y_ = Y;
      placement_->DrawLayerZero(static_cast<float>(state.AnchorX), static_cast<float>(state.AnchorY));
      break;
    case TGestureRule::DragWindow:
      CheckPosition(false);
      break;
    case TGestureRule::None:
      break;
  }
}

void TfrmMain::FormMouseWheel(TShiftState, int WheelDelta, TPoint MousePos) {
  if (!WheelReachesWindow({x(), y(), x() + width(), y() + height()}, MousePos)) return;
  TPlacementState& state = placement_->State;
  state.ZoomWidth = WheelZoomWidth(state.ZoomWidth, WheelDelta);
  placement_->CalcZoomPercent(MousePos.X - x(), MousePos.Y - y());
  placement_->DrawLayerZero(static_cast<float>(state.AnchorX), static_cast<float>(state.AnchorY));
}

void TfrmMain::wheelEvent(QWheelEvent* event) {
  // Qt turns the wheel with Alt held into a horizontal turn; the wheel is the wheel.
  int delta = event->angleDelta().y();
  if (delta == 0 && event->modifiers().testFlag(Qt::AltModifier)) delta = event->angleDelta().x();
  const QPoint pos = event->globalPosition().toPoint();
  FormMouseWheel(ShiftStateOf(event->modifiers(), event->buttons()), delta, {pos.x(), pos.y()});
  event->ignore();  // Handled stays false
}

// ---- the picture

void TfrmMain::LoadImage(const std::string& FileName) { plv::LoadImage(*placement_, *this, FileName); }

void TfrmMain::CheckBlackAndWhite(bool Grey) { SetItemChecked(MenuItem(Grey ? "Yes3" : "No3")); }

void TfrmMain::ResetImagePosition() { placement_->ResetImagePosition(width(), height()); }

void TfrmMain::Yes3Click(QAction*) {
  WriteRegString(SettingsKey, "BW", "T");
  LoadImage(ReadRegString(SettingsKey, "P"));
}

void TfrmMain::No3Click(QAction*) {
  SetItemChecked(MenuItem("No3"));
  DeleteRegValue(SettingsKey, "BW");
  LoadImage(ReadRegString(SettingsKey, "P"));
}

void TfrmMain::mniResetPositionClick(QAction*) { ResetImagePosition(); }

void TfrmMain::mniBrowseClick(QAction*) {
  FreePreviewPicture();
  ProcessMessages();
  ProcessMessages();
  std::string folder = ReadRegString(SettingsKey, "BR");
  if (folder.find_first_not_of(' ') == std::string::npos) folder = PicturesFolder();
  const std::optional<std::string> chosen = RunOpenPictureDialog(this, folder);
  if (!chosen) return;
  ProcessMessages();
  WriteRegString(SettingsKey, "BR", *chosen);
  LDApicture(*chosen);
}

void TfrmMain::LDApicture(const std::string& FileName) {
  bool stored = false;
  {
    const TBusyCursor busy;
    stored = CopyAndResize(FileName, StoredPicture());
  }
  if (!stored) {
    ShowMessage("Can not load image.");
    return;
  }
  LoadImage(StoredPicture());
  WriteRegString(SettingsKey, "P", StoredPicture());
}

void TfrmMain::DropPictureTargetDragOver() { DisableFadingOut(); }

void TfrmMain::DropPictureTargetDrop(const std::vector<std::string>& Files) {
  DisableFadingOut();
  if (!Files.empty() && AcceptsDroppedFile(Files.front())) LDApicture(Files.front());
}

void TfrmMain::mniViewClick(QAction*) {
  ProcessMessages();
  FreePreviewPicture();
  PreviewPicture();
}

void TfrmMain::PreviewPicture() {
  if (const TBitmapLayer* picture = PictureLayer(image321_->View())) plv::PreviewPicture(*this, picture->Bitmap());
}

void TfrmMain::FreePreviewPicture() { plv::FreePreviewPicture(*this); }

// ---- commands of the context menu

void TfrmMain::mniGetNewFramesClick(QAction*) { ShellOpen(std::string(FramesPageUrl)); }
void TfrmMain::mniProgramHelpClick(QAction*) { ShellOpen(std::string(ProductPageUrl) + "#help"); }
void TfrmMain::mniFAQClick(QAction*) { ShellOpen(std::string(ProductPageUrl) + "#faq"); }
void TfrmMain::mniHomepageClick(QAction*) { ShellOpen(std::string(ProductPageUrl)); }
void TfrmMain::mniCheckforUpdateClick(QAction*) { ShellOpen(std::string(ProductPageUrl)); }
void TfrmMain::mniGetMoreProductsClick(QAction*) { ShellOpen(std::string(ProductsPageUrl)); }
void TfrmMain::mniRegisterToNewsletterClick(QAction*) { ShellOpen(std::string(NewsletterPageUrl)); }
void TfrmMain::mniSellCorvantixProductsClick(QAction*) { ShellOpen(std::string(AffiliatePageUrl)); }

void TfrmMain::mniTellaFriendSendEmailClick(QAction*) {
  ComposeMail("", "Pale Lumen Vista...", std::string(ProductPageUrl));
}

void TfrmMain::mniTipsClick(QAction*) { ShowTipsWindow(SettingsKey, "MsgTips", true); }
void TfrmMain::mniAboutClick(QAction*) { ShowAboutWindow(); }

void TfrmMain::timTipsTimer() {
  tim_tips_->stop();
  ShowTipsWindow(SettingsKey, "MsgTips", false);
}

void TfrmMain::Yes1Click(QAction*) {
  SetItemChecked(MenuItem("Yes1"));
  WriteRegString(RunKey, kRunValueName, RunCommand());
}

void TfrmMain::No1Click(QAction*) {
  SetItemChecked(MenuItem("No1"));
  DeleteRegValue(RunKey, kRunValueName);
}

// The check mark follows the log-on start entry; the entry itself is never written here.
void TfrmMain::CheckRunAtStartUp() {
  const bool runs = UpperCaseText(ReadRegString(RunKey, kRunValueName)) == UpperCaseText(RunCommand());
  SetItemChecked(MenuItem(runs ? "Yes1" : "No1"));
}

void TfrmMain::PopUpMenu1Popup() { DisableFadingOut(); }

// ---- fading, transparency, the tray

void TfrmMain::mniHideToTryClick(QAction*) { fading_->FadeOutAndHide(); }
void TfrmMain::DisableFadingOut() { fading_->DisableFadingOut(); }
void TfrmMain::Image321Click(TImage32&) { DisableFadingOut(); }
void TfrmMain::mniTransClick(QAction* Sender) { ChooseTransparencyLevel(*Sender, *window_alpha_); }

// Does what the tray menu's "Open Pale Lumen Vista" does.
void TfrmMain::TrayIcon1Click() { mniShowClick(nullptr); }

// No application window carries a taskbar button here: every show of the window keeps it off
// the taskbar by itself (FormShow).
void TfrmMain::ShowApplication() {
  application_windows_->Restore();
  application_windows_->BringToFront(*this);
  fading_->TimFadeIn.SetEnabled(true);
}

void TfrmMain::mniHideToTry2Click(QAction*) { application_windows_->Minimize(); }

void TfrmMain::mniShowClick(QAction*) {
  ProcessMessages();
  ProcessMessages();
  ShowApplication();
}

void TfrmMain::mniExit2Click(QAction*) {
  ProcessMessages();
  Closer();
}

QAction* TfrmMain::MenuItem(const std::string& name) const { return FindMenuItem(*popup_menu_, name); }

void TfrmMain::setVisible(bool visible) {
  if (visible && !isVisible()) FormShow();
  QWidget::setVisible(visible);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program; a tool window alone would not end the event loop.
  // exit() rather than quit(): quit() does nothing before the main event loop runs, and a close
  // may come while start-up waits in a message box, whose own loop must end too.
  event->accept();
  QCoreApplication::exit(0);
}

}  // namespace plv
