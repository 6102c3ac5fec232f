/*
 * Setters drop the cached bitmap rectangle, mark the buffer invalid and ask the owner for a
 * repaint. Paint sizes the back buffer, repaints it only when invalid and hands it to the
 * presenter under lock. Repainting goes through the compositor when only bitmap layers are visible
 * over the default stages with no background bitmap, otherwise through the paint stages in order.
 * Pointer events go to a listener layer or to the layer under the pointer.
 */
#include "raster/image32.h"

#include <algorithm>

#include "raster/rounding.h"

namespace plv {

namespace {

constexpr int kBufferOversize = 40;

// A rectangle of the buffer filled with one colour, cut to the buffer.
void FillRect(TBitmap32& buffer, TRect r, TColor32 color) {
  r = Intersect(r, {0, 0, buffer.Width(), buffer.Height()});
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(buffer.ScanLine(y) + r.Left, buffer.ScanLine(y) + r.Right, color);
}

}  // namespace

TPaintStages DefaultPaintStages() {
  return {
      {true, true, PST_CLEAR_BACKGND, 0},
      {true, false, PST_CONTROL_FRAME, 0},
      {true, true, PST_DRAW_BITMAP, 0},
      {true, false, PST_BITMAP_FRAME, 0},
      {true, true, PST_DRAW_LAYERS, LOB_VISIBLE},
  };
}

// Example: current 100, needed 150 gives 190; then needed 160 keeps 190 and needed 140 shrinks to
// 140. A zero-size view still gets 1.
int BufferDimension(int current, int needed) {
  int size = current;
  if (current < needed) {
    size = needed + kBufferOversize;
  } else if (needed < current - kBufferOversize) {
    size = needed;
  }
  return std::max(size, 1);
}

TImage32::TImage32() : stages_(DefaultPaintStages()) {
  // The buffer never notifies anybody.
  buffer_.BeginUpdate();
  bitmap_.OnChange = [this](TBitmap32&) { Changed(); };
  bitmap_.OnResize = [this](TBitmap32&) { BitmapResized(); };
  layers_.OnChange = [this] { LayersChanged(); };
}

TImage32::~TImage32() {
  // The callbacks hold this; they are cleared before the members that own them are destroyed.
  layers_.OnChange = nullptr;
  bitmap_.OnChange = nullptr;
  bitmap_.OnResize = nullptr;
}

void TImage32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  cache_valid_ = false;
  buffer_valid_ = false;
  everything_changed_ = true;
  RequestRepaint();
}

void TImage32::SetBitmapAlign(TBitmapAlign align) {
  bitmap_align_ = align;
  cache_valid_ = false;
  Changed();
}

void TImage32::SetScaleMode(TScaleMode mode) {
  if (scale_mode_ == mode) return;
  scale_mode_ = mode;
  cache_valid_ = false;
  Changed();
}

void TImage32::SetScale(float scale) {
  scale = std::max(scale, 0.001f);
  if (scale_ == scale) return;
  scale_ = scale;
  cache_valid_ = false;
  Changed();
}

void TImage32::SetOffsets(float horz, float vert) {
  offset_horz_ = horz;
  offset_vert_ = vert;
  cache_valid_ = false;
  Changed();
}

void TImage32::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  Changed();
}

void TImage32::EndUpdate() {
  if (update_count_ > 0 && --update_count_ == 0) Changed();
}

void TImage32::Changed() {
  // During an update the change is only recorded as everything changed; EndUpdate reports it once.
  if (update_count_ != 0) {
    everything_changed_ = true;
    return;
  }
  Invalidate();
  if (OnChange) OnChange(*this);
}

void TImage32::Invalidate() {
  everything_changed_ = true;
  RequestRepaint();
}

// A change reported by the layers: the collection keeps what it was, for the repaint.
void TImage32::LayersChanged() {
  // Unlike Changed, everything_changed_ is left alone, so the next paint uses the collection's own
  // damage; during an update the change waits for EndUpdate, whose Changed repaints everything.
  if (update_count_ != 0) return;
  RequestRepaint();
  if (OnChange) OnChange(*this);
}

void TImage32::BitmapResized() {
  cache_valid_ = false;
  Invalidate();
  if (OnBitmapResize) OnBitmapResize(*this);
}

void TImage32::RequestRepaint() {
  buffer_valid_ = false;
  cache_valid_ = false;
  if (OnRepaintRequest) OnRepaintRequest();
}

TSize TImage32::GetBitmapSize() const {
  if (bitmap_.Empty() || width_ <= 0 || height_ <= 0) return {};
  const int bw = bitmap_.Width();
  const int bh = bitmap_.Height();
  TSize size;
  switch (scale_mode_) {
    case smNormal:
      size = {bw, bh};
      break;
    case smStretch:
      size = {width_, height_};
      break;
    case smScale:
      size = {RoundToInt(bw * static_cast<double>(scale_)), RoundToInt(bh * static_cast<double>(scale_))};
      break;
    case smResize: {
      // smResize fits the bitmap inside the view keeping its proportions: a 200 x 100 view with a
      // 400 x 100 bitmap gives mx 0.5 and my 1, so the size is 200 x 50.
      const float mx = Single(static_cast<double>(width_) / bw);
      const float my = Single(static_cast<double>(height_) / bh);
      if (mx >= my) {
        size = {RoundToInt(bw * static_cast<double>(my)), height_};
      } else {
        size = {width_, RoundToInt(bh * static_cast<double>(mx))};
      }
      break;
    }
  }
  return {std::max(size.cx, 0), std::max(size.cy, 0)};
}

TRect TImage32::GetBitmapRect() const {
  if (bitmap_.Empty()) return {};
  const TSize size = GetBitmapSize();
  int dx = 0;
  int dy = 0;
  if (bitmap_align_ == baCenter) {
    // Centering gives negative offsets when the bitmap is larger than the view; baTopLeft and
    // baTile place it at (0, 0).
    dx = (width_ - size.cx) / 2;
    dy = (height_ - size.cy) / 2;
  } else if (bitmap_align_ == baCustom) {
    dx = RoundCoordinate(offset_horz_);
    dy = RoundCoordinate(offset_vert_);
  }
  return {dx, dy, dx + size.cx, dy + size.cy};
}

void TImage32::ResizeBuffer() {
  const int w = BufferDimension(buffer_.Width(), width_);
  const int h = BufferDimension(buffer_.Height(), height_);
  if (w == buffer_.Width() && h == buffer_.Height()) return;
  // The buffer is marked invalid and the compositor forgets before SetSize, so a failed allocation
  // leaves both ready for a full retry on the next paint; the lock is released on either path.
  buffer_valid_ = false;
  compositor_.Forget();
  buffer_.Lock();
  try {
    buffer_.SetSize(w, h);
  } catch (...) {
    buffer_.Unlock();
    throw;
  }
  buffer_.Unlock();
}

void TImage32::Paint(const Presenter& present) {
  ResizeBuffer();
  // buffer_valid_ is set only when DoPaintBuffer returns, so a paint that throws is redone next
  // time.
  if (!buffer_valid_) {
    DoPaintBuffer();
    buffer_valid_ = true;
  }
  buffer_.Lock();
  try {
    if (present) present(buffer_, GetViewportRect());
  } catch (...) {
    buffer_.Unlock();
    throw;
  }
  buffer_.Unlock();
}

bool TImage32::CanCompose() const {
  // Composing needs no background bitmap, exactly the default stages and every visible layer a
  // TBitmapLayer; hidden layers of other kinds do not matter.
  if (!bitmap_.Empty() || stages_ != DefaultPaintStages()) return false;
  for (int i = 0; i < layers_.Count(); ++i) {
    const TCustomLayer& layer = layers_.Items(i);
    if (layer.Visible() && dynamic_cast<const TBitmapLayer*>(&layer) == nullptr) return false;
  }
  return true;
}

void TImage32::DoPaintBuffer() {
  if (!cache_valid_) {
    cached_bitmap_rect_ = GetBitmapRect();
    cache_valid_ = true;
  }
  // Taking the damage resets the collection's record, so each change reaches one paint; a change
  // of the view itself turns it into all.
  TLayerDamage damage = layers_.TakeDamage();
  damage.All = damage.All || everything_changed_;
  everything_changed_ = false;

  if (CanCompose()) {
    const TRect area = Intersect(GetViewportRect(), {0, 0, buffer_.Width(), buffer_.Height()});
    compositor_.Paint(buffer_, area, Color32FromColor(color_), layers_, damage);
    return;
  }
  // The stages paint the buffer by other means, so whatever the compositor kept no longer matches
  // it.
  compositor_.Forget();
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    const TPaintStage& stage = stages_[i];
    if (!stage.RunTime) continue;
    switch (stage.Stage) {
      case PST_CUSTOM:
        if (OnPaintStage) OnPaintStage(*this, buffer_, static_cast<unsigned>(i));
        break;
      case PST_CLEAR_BUFFER:
        buffer_.Clear(Color32FromColor(color_));
        break;
      case PST_CLEAR_BACKGND:
        ExecClearBackground();
        break;
      case PST_DRAW_BITMAP:
        ExecDrawBitmap();
        break;
      case PST_DRAW_LAYERS:
        ExecDrawLayers(stage.Parameter);
        break;
      default:  // the frames are drawn at design time only
        break;
    }
  }
}

void TImage32::ExecClearBackground() {
  const TColor32 c = Color32FromColor(color_);
  // With an opaque bitmap only the strips around its rectangle are filled, since the bitmap covers
  // the rest; a view it covers entirely needs no fill.
  if (bitmap_.Empty() || bitmap_.DrawMode() != dmOpaque) {
    buffer_.Clear(c);
    return;
  }
  const TRect r = cached_bitmap_rect_;
  if (r.Left <= 0 && r.Top <= 0 && r.Right >= width_ && r.Bottom >= height_) return;
  FillRect(buffer_, {0, 0, width_, r.Top}, c);
  FillRect(buffer_, {0, r.Bottom, width_, height_}, c);
  // The side strips are cut to the rows between the top and bottom strips so no pixel is filled
  // twice: a 200 x 100 view and rectangle (50, 10, 150, 90) give rows 0..10, rows 90..100, then
  // columns 0..50 and 150..200 over rows 10..90.
  FillRect(buffer_, {0, std::max(r.Top, 0), r.Left, std::min(r.Bottom, height_)}, c);
  FillRect(buffer_, {r.Right, std::max(r.Top, 0), width_, std::min(r.Bottom, height_)}, c);
}

void TImage32::ExecDrawBitmap() {
  if (bitmap_.Empty() || cached_bitmap_rect_.IsEmpty()) return;
  bitmap_.Lock();
  try {
    bitmap_.DrawTo(buffer_, cached_bitmap_rect_);
  } catch (...) {
    bitmap_.Unlock();
    throw;
  }
  bitmap_.Unlock();
}

void TImage32::ExecDrawLayers(std::uint32_t parameter) {
  for (int i = 0; i < layers_.Count(); ++i) {
    TCustomLayer& layer = layers_.Items(i);
    // A layer is painted when any of its option bits is in the stage parameter; the default stage
    // passes LOB_VISIBLE.
    if ((layer.LayerOptions() & parameter) != 0) layer.Paint(buffer_);
  }
}

// ---- pointer

void TImage32::RequestCapture(bool capture) {
  captured_ = capture;
  if (OnCaptureRequest) OnCaptureRequest(capture);
}

void TImage32::RequestCursor(TCursor cursor) {
  if (OnCursorRequest) OnCursorRequest(cursor);
}

void TImage32::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomLayer* layer = nullptr;
  if (layers_.MouseEvents) {
    TCustomLayer* listener = layers_.MouseListener();
    // A layer that already listens gets the press even outside it; otherwise the layer under the
    // pointer does.
    layer = listener != nullptr ? listener : layers_.HitTest(x, y);
    // Only a left press on a hit layer makes it the listener, so it keeps getting events until all
    // its buttons are up.
    if (button == mbLeft && listener == nullptr && layer != nullptr) layers_.SetMouseListener(layer);
    if (TCustomLayer* l = layers_.MouseListener()) {
      l->pressed_buttons_ |= static_cast<std::uint8_t>(1u << button);
      l->MouseDown(button, shift, x, y);
    }
  }
  // Capture follows a left press or any listener, so a drag keeps its events outside the view.
  if (button == mbLeft || layers_.MouseListener() != nullptr) RequestCapture(true);
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y, layer);
}

void TImage32::MouseMove(TShiftState shift, int x, int y) {
  // Moves go to the listener or the layer under the pointer; with neither, the view's own Cursor
  // is requested.
  TCustomLayer* layer = layers_.MouseListener() != nullptr ? layers_.MouseListener() : layers_.HitTest(x, y);
  if (layer != nullptr) {
    layer->MouseMove(shift, x, y);
    RequestCursor(layer->Cursor());
  } else {
    RequestCursor(Cursor);
  }
  if (OnMouseMove) OnMouseMove(*this, shift, x, y, layer);
}

void TImage32::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomLayer* layer = layers_.MouseListener() != nullptr ? layers_.MouseListener() : layers_.HitTest(x, y);
  if (layer != nullptr) {
    // The released button's bit is cleared; the listener is dropped only once no button is held.
    layer->pressed_buttons_ &= static_cast<std::uint8_t>(~(1u << button));
    layer->MouseUp(button, shift, x, y);
    RequestCursor(crDefault);
    TCustomLayer* listener = layers_.MouseListener();
    if (listener != nullptr && listener->pressed_buttons_ == 0) layers_.SetMouseListener(nullptr);
  }
  // Capture is released only on a left release with no listener left.
  if (button == mbLeft && layers_.MouseListener() == nullptr) RequestCapture(false);
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y, layer);
}

void TImage32::MouseLeave() {
  if (layers_.MouseEvents && layers_.MouseListener() == nullptr) RequestCursor(crDefault);
}

void TImage32::Click() {
  if (OnClick) OnClick(*this);
}

void TImage32::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}

}  // namespace plv
