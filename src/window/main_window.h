#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_loading.h"
#include "raster/layers.h"
#include "window/frame_assembly.h"

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace plv {

class TApplicationWindows;
class TBitmap;
class TDropFileTarget;
class TImage32;
class TImage32Widget;
class TPicturePlacement;
class TPictureFade;
class TWindowAlpha;

// The main window, frmMain: a borderless window that floats on the desktop without a taskbar
// entry, shaped like the current frame, showing only its layered view Image321. Until a frame is
// loaded it keeps its design place and size and shows only its black background. Its class name
// is "Pale Lumen Vista". Every command is reached through the context menu PopUpMenu1.
class TfrmMain : public QWidget, private TFrameHost, private TPictureHost {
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

  // ---- frames

  // Lists the installed frames in the Frame menu, after a separator, as radio items with Tag 1.
  // Returns the number of frame items added, or -1 when there is none.
  int FillFramesInPopUp();

  // Makes the frame of that name (compared with the frame items' names, the display names as their
  // package files give them byte for byte, ignoring ASCII letter case; the first frame when none
  // matches) the current one: the window takes its shape and size, the view its layers. False when the package is missing or cannot be unscrambled; the
  // window is shown again on every path, and the temporary archive is always deleted.
  bool LoadFrame(std::string FrameName);

  // A frame item was chosen: loads it (again, when it is already the current one).
  void OnFrameSelect(QAction* Sender);

  // ---- placement

  // Keeps the window inside the primary screen and stores its position as "Q" and "T". The start
  // point is the window's own position, or (FromWindow false) the cursor's less the grab offset.
  void CheckPosition(bool FromWindow);

  // ---- the view's pointer events

  void Image321MouseDown(TImage32& Sender, TMouseButton Button, TShiftState Shift, int X, int Y, TCustomLayer* Layer);
  void Image321MouseMove(TImage32& Sender, TShiftState Shift, int X, int Y, TCustomLayer* Layer);
  // A wheel turn over the window (MousePos on the screen) zooms the picture about the pointer.
  void FormMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

  // ---- the picture

  // Puts a picture file into the picture layer, grey when "BW" is "T", at its stored placement
  // when "P" names it, else centred afresh.
  void LoadImage(const std::string& FileName);
  // Imports a picture file as the stored picture and shows it; "Can not load image." when the
  // import finds nothing to store.
  void LDApicture(const std::string& FileName);
  void DropPictureTargetDragOver();
  void DropPictureTargetDrop(const std::vector<std::string>& Files);
  // The preview window "PFrm" of the picture as it is now; FreePreviewPicture destroys it.
  void PreviewPicture();
  void FreePreviewPicture();

  // ---- commands of the context menu

  void mniGetNewFramesClick(QAction* Sender);
  void mniProgramHelpClick(QAction* Sender);
  void mniFAQClick(QAction* Sender);
  void mniHomepageClick(QAction* Sender);
  void mniCheckforUpdateClick(QAction* Sender);
  void mniGetMoreProductsClick(QAction* Sender);
  void mniRegisterToNewsletterClick(QAction* Sender);
  void mniSellCorvantixProductsClick(QAction* Sender);
  void mniTellaFriendSendEmailClick(QAction* Sender);
  void Yes1Click(QAction* Sender);
  void No1Click(QAction* Sender);
  void Yes3Click(QAction* Sender);
  void No3Click(QAction* Sender);
  void mniResetPositionClick(QAction* Sender);
  void mniBrowseClick(QAction* Sender);
  void mniViewClick(QAction* Sender);
  void mniTipsClick(QAction* Sender);
  void mniAboutClick(QAction* Sender);

  // The tick of timTips, once a second after start-up: the tips window opens unless the user
  // asked it not to.
  void timTipsTimer();

  // The context menu is about to open.
  void PopUpMenu1Popup();

  // ---- fading, transparency, the tray

  // "Close": the picture fades out and the program hides into the notification area.
  void mniHideToTryClick(QAction* Sender);
  // Stops a fade-out and fades the picture back in: a click on the picture, the context menu,
  // a file dragged over or dropped on the view.
  void DisableFadingOut();
  void Image321Click(TImage32& Sender);
  // A level of "Frame" > "Transparency".
  void mniTransClick(QAction* Sender);

  // A left click on the tray icon.
  void TrayIcon1Click();
  // Brings the hidden program back (or the shown one to the front) and fades the picture in.
  void ShowApplication();
  // The tray menu's "Hide", "Open Pale Lumen Vista" and "Exit".
  void mniHideToTry2Click(QAction* Sender);
  void mniShowClick(QAction* Sender);
  void mniExit2Click(QAction* Sender);

  // ---- parts, for the commands of other subsystems and for tests

  QMenu& PopUpMenu1() const { return *popup_menu_; }
  // The Frame submenu, mniFrame.
  QMenu& FrameMenu() const { return *frame_menu_; }
  // The menu item of that component name; nullptr when there is none.
  QAction* MenuItem(const std::string& name) const;
  TImage32Widget& Image321() const { return *image321_; }
  TPicturePlacement& Placement() const { return *placement_; }
  int FirstFrameIndex() const { return first_frame_index_; }
  std::uint32_t PictureStartAlpha() const { return picture_start_alpha_; }
  // The window's shape as last given to it (window pixels).
  const TRegion& WindowRegion() const { return window_region_; }
  // The picture's fade with its timers TimFadeIn and TimFadeOut.
  TPictureFade& Fading() const { return *fading_; }
  TWindowAlpha& WindowAlpha() const { return *window_alpha_; }
  TApplicationWindows& ApplicationWindows() const { return *application_windows_; }
  QSystemTrayIcon& TrayIcon1() const { return *tray_icon1_; }
  QMenu& PopupMenu2() const { return *popup_menu2_; }
  QTimer& timTips() const { return *tim_tips_; }

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void SetWindowRegion(TRegion region) override;
  void SetClientSize(int width, int height) override;
  int WindowWidth() const override { return width(); }
  int WindowHeight() const override { return height(); }
  void CheckBlackAndWhite(bool Grey) override;
  void ResetImagePosition();

  void AddFrameItem(const std::string& Caption);
  void RestoreWindowPosition();
  void CheckRunAtStartUp();
  void ShowAndBringToFront();

  TImage32Widget* image321_ = nullptr;
  std::unique_ptr<TPicturePlacement> placement_;
  TDropFileTarget* drop_picture_target_ = nullptr;
  std::unique_ptr<TPictureFade> fading_;
  std::unique_ptr<TWindowAlpha> window_alpha_;
  std::unique_ptr<TApplicationWindows> application_windows_;
  QMenu* popup_menu2_ = nullptr;
  QSystemTrayIcon* tray_icon1_ = nullptr;
  QMenu* popup_menu_ = nullptr;
  QMenu* frame_menu_ = nullptr;
  QActionGroup* frame_items_ = nullptr;  // the frame items: radio group 1 of the Frame menu
  QTimer* tim_tips_ = nullptr;
  int first_frame_index_ = 0;
  std::string install_name_;
  std::unique_ptr<TBitmap> outline_bitmap_;
  TRegion window_region_;
  std::uint32_t picture_start_alpha_ = 0;
  // The mouse-down point in the view: the cursor's offset from the window's top-left corner.
  int grab_x_ = 0;
  int grab_y_ = 0;
  int last_drag_y_ = 0;
};

}  // namespace plv
