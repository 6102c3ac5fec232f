#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pixels.h"
#include "raster/bitmap32.h"
#include "raster/compositor.h"
#include "raster/layers.h"

namespace plv {

enum TBitmapAlign : std::uint8_t { baTopLeft, baCenter, baTile, baCustom };
enum TScaleMode : std::uint8_t { smNormal, smStretch, smScale, smResize };

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Paint stage kinds.
constexpr std::uint32_t PST_CUSTOM = 1, PST_CLEAR_BUFFER = 2, PST_CLEAR_BACKGND = 3, PST_DRAW_BITMAP = 4,
                        PST_DRAW_LAYERS = 5, PST_CONTROL_FRAME = 6, PST_BITMAP_FRAME = 7;

struct TPaintStage {
  bool DsgnTime = false;
  bool RunTime = false;
  std::uint32_t Stage = 0;
  std::uint32_t Parameter = 0;
  friend bool operator==(const TPaintStage&, const TPaintStage&) = default;
};
using TPaintStages = std::vector<TPaintStage>;

// The default stages: clear the background, draw the bitmap, draw the visible layers (and, at
// design time only, two frames).
TPaintStages DefaultPaintStages();

// The buffer size for one dimension: grown with 40 pixels of slack, shrunk only when the view is
// more than 40 pixels smaller, never below 1.
int BufferDimension(int current, int needed);

// The layered view: a back buffer, an optional background bitmap placed by BitmapAlign and
// ScaleMode, and a stack of bitmap layers, composed over the background colour. It knows no
// platform: its owner (the window that shows it) gives it its size and the pointer events, asks it
// to paint when OnRepaintRequest says so and shows the finished buffer, and carries out its
// requests to capture the pointer and to set the cursor.
class TImage32 {
 public:
  using MouseEvent = std::function<void(TImage32& sender, TMouseButton button, TShiftState shift, int x, int y,
                                        TCustomLayer* layer)>;
  using MouseMoveEvent = std::function<void(TImage32& sender, TShiftState shift, int x, int y, TCustomLayer* layer)>;
  using NotifyEvent = std::function<void(TImage32& sender)>;
  using PaintStageEvent = std::function<void(TImage32& sender, TBitmap32& buffer, unsigned stage_index)>;
  // Shows the buffer's part `area` (the whole view) on screen; called with the buffer locked.
  using Presenter = std::function<void(const TBitmap32& buffer, const TRect& area)>;

  TImage32();
  ~TImage32();
  TImage32(const TImage32&) = delete;
  TImage32& operator=(const TImage32&) = delete;

  // The view's size in pixels (192 x 192 at first). A change drops the cached bitmap rectangle,
  // marks the buffer invalid and asks for a repaint; the buffer follows at the next paint.
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);
  TRect GetViewportRect() const { return {0, 0, width_, height_}; }

  TBitmap32& Bitmap() { return bitmap_; }
  const TBitmap32& Bitmap() const { return bitmap_; }
  void SetBitmap(const TBitmap32& bitmap) { bitmap_.Assign(&bitmap); }
  TBitmapAlign BitmapAlign() const { return bitmap_align_; }
  void SetBitmapAlign(TBitmapAlign align);
  TScaleMode ScaleMode() const { return scale_mode_; }
  void SetScaleMode(TScaleMode mode);
  float Scale() const { return scale_; }
  void SetScale(float scale);
  // The offsets of baCustom, rounded when used.
  float OffsetHorz() const { return offset_horz_; }
  float OffsetVert() const { return offset_vert_; }
  void SetOffsets(float horz, float vert);
  // The background colour, a platform colour value.
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  TLayerCollection& Layers() { return layers_; }
  const TLayerCollection& Layers() const { return layers_; }
  TPaintStages& PaintStages() { return stages_; }

  void BeginUpdate() { ++update_count_; }
  // Reports one change when the update count returns to 0.
  void EndUpdate();
  // When the update count is 0: Invalidate, then OnChange.
  void Changed();
  // Marks the buffer and the cached bitmap rectangle invalid and asks for a repaint.
  void Invalidate();

  TSize GetBitmapSize() const;
  TRect GetBitmapRect() const;

  // A platform paint: resizes the buffer, repaints it if it is invalid and hands it to present.
  // Raises the buffer's allocation error; the next paint tries again.
  void Paint(const Presenter& present);
  const TBitmap32& Buffer() const { return buffer_; }
  // How the layers were composed so far (for tests and measurements).
  const detail::Compositor::Counts& PaintCounts() const { return compositor_.PaintCounts(); }
  bool BufferValid() const { return buffer_valid_; }

  // Pointer events from the owner, in view pixels ((0, 0) at the top left; outside the view while
  // the pointer is captured).
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseLeave();
  void Click();
  void DblClick();
  bool PointerCaptured() const { return captured_; }

  // Requests to the owner.
  std::function<void()> OnRepaintRequest;
  std::function<void(bool capture)> OnCaptureRequest;
  std::function<void(TCursor cursor)> OnCursorRequest;  // the application-wide cursor

  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;
  MouseEvent OnMouseUp;
  NotifyEvent OnClick;
  NotifyEvent OnDblClick;
  NotifyEvent OnChange;
  NotifyEvent OnBitmapResize;
  PaintStageEvent OnPaintStage;
  TCursor Cursor = crDefault;

 private:
  void ResizeBuffer();
  void DoPaintBuffer();
  bool CanCompose() const;
  void ExecClearBackground();
  void ExecDrawBitmap();
  void ExecDrawLayers(std::uint32_t parameter);
  void LayersChanged();
  void BitmapResized();
  void RequestRepaint();
  void RequestCapture(bool capture);
  void RequestCursor(TCursor cursor);

  int width_ = 192;
  int height_ = 192;
  TBitmap32 buffer_;
  bool buffer_valid_ = false;
  TBitmap32 bitmap_;
  TLayerCollection layers_;
  TPaintStages stages_;
  TBitmapAlign bitmap_align_ = baTopLeft;
  TScaleMode scale_mode_ = smNormal;
  float scale_ = 1.0f;
  float offset_horz_ = 0.0f;
  float offset_vert_ = 0.0f;
  TColor color_ = 0;
  TRect cached_bitmap_rect_;
  bool cache_valid_ = false;
  int update_count_ = 0;
  bool everything_changed_ = true;
  bool captured_ = false;
  detail::Compositor compositor_;
};

}  // namespace plv
