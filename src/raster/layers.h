#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pixels.h"
#include "raster/bitmap32.h"

namespace plv {

class TLayerCollection;

// A pointer cursor of the platform; 0 is the default arrow.
using TCursor = int;
constexpr TCursor crDefault = 0;

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// The modifier and button set of a pointer event.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// Layer option flags.
constexpr std::uint32_t LOB_VISIBLE = 0x80000000u;
constexpr std::uint32_t LOB_MOUSE_EVENTS = 0x20000000u;

// What a layer's change touched, so that the view repaints no more than it must.
enum class TLayerChange : std::uint8_t {
  Appearance,   // pixels, size, draw mode, filter, options: anything
  Location,     // the rectangle only
  MasterAlpha,  // the master alpha only, through TBitmapLayer::SetMasterAlpha
};

// One layer of a view. Layers belong to their collection, which creates and frees them.
class TCustomLayer {
 public:
  explicit TCustomLayer(TLayerCollection& collection);
  virtual ~TCustomLayer() = default;
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;

  TLayerCollection* LayerCollection() const { return collection_; }
  int Index() const;

  std::uint32_t LayerOptions() const { return options_; }
  void SetLayerOptions(std::uint32_t options);
  bool Visible() const { return (options_ & LOB_VISIBLE) != 0; }
  void SetVisible(bool visible);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }

  bool HitTest(int x, int y) { return DoHitTest(x, y); }
  virtual void Paint(TBitmap32& buffer) { (void)buffer; }

  // The layer's own handling of the pointer events the view passes on to it.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // Reports a change of any kind to the collection (nothing without one, nothing while hidden).
  void Changed() { Changed(TLayerChange::Appearance); }

 protected:
  virtual bool DoHitTest(int x, int y);
  void Changed(TLayerChange change);

 private:
  friend class TLayerCollection;
  friend class TImage32;

  TLayerCollection* collection_;
  std::uint32_t options_ = LOB_VISIBLE | LOB_MOUSE_EVENTS;
  TCursor cursor_ = crDefault;
  std::uint8_t pressed_buttons_ = 0;  // one bit per TMouseButton
};

// A layer placed at a rectangle of view pixels.
class TPositionedLayer : public TCustomLayer {
 public:
  explicit TPositionedLayer(TLayerCollection& collection) : TCustomLayer(collection) {}

  const TFloatRect& Location() const { return location_; }
  // Stores the rectangle and reports a change, also when it is the same.
  void SetLocation(const TFloatRect& location);

 protected:
  bool DoHitTest(int x, int y) override;

 private:
  TFloatRect location_{0, 0, 64, 64};
};

// A positioned layer that shows its own bitmap stretched into its Location.
class TBitmapLayer : public TPositionedLayer {
 public:
  explicit TBitmapLayer(TLayerCollection& collection);

  TBitmap32& Bitmap() { return bitmap_; }
  const TBitmap32& Bitmap() const { return bitmap_; }
  // Copies the bitmap into the layer's own (Assign).
  void SetBitmap(const TBitmap32& bitmap) { bitmap_.Assign(&bitmap); }

  // Sets the bitmap's MasterAlpha, telling the view that nothing else changed: it then re-blends
  // only the layer's rectangle from the pixels it keeps. Changing Bitmap().MasterAlpha directly
  // gives the same picture through a whole repaint.
  void SetMasterAlpha(std::uint32_t master_alpha);

  // Rounds Location half to even and draws the bitmap into it, inside buffer's ClipRect.
  void Paint(TBitmap32& buffer) final;

  // Counts every change of the bitmap other than its master alpha; the view keeps a layer's
  // resampled pixels while this and the rectangle stay the same.
  std::uint64_t ContentVersion() const { return content_version_; }

 private:
  void BitmapChanged();

  TBitmap32 bitmap_;
  bool setting_master_alpha_ = false;
  std::uint64_t content_version_ = 0;
};

// The Location of a layer as it is drawn: each edge rounded half to even.
TRect RoundedLocation(const TFloatRect& location);

// What changed in a collection since the view last painted it.
struct TLayerDamage {
  bool All = false;                           // anything at all: repaint everything
  const TCustomLayer* AlphaLayer = nullptr;   // otherwise, the one layer whose master alpha changed

  void Note(const TCustomLayer& layer, TLayerChange change);
  bool Empty() const { return !All && AlphaLayer == nullptr; }
};

// The ordered layers of a view, index 0 at the bottom.
class TLayerCollection {
 public:
  TLayerCollection() = default;
  ~TLayerCollection();
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;

  int Count() const { return static_cast<int>(layers_.size()); }
  TCustomLayer& Items(int index) const;

  // Appends a new layer of type T on top and reports a change.
  template <typename T>
  T& Add() {
    auto layer = std::make_unique<T>(*this);
    T& result = *layer;
    Insert(std::move(layer));
    return result;
  }
  // Frees the layer at index (the layers above move down) and reports a change.
  void Delete(int index);
  // Frees every layer, the topmost first, and reports one change.
  void Clear();

  // While the update count is above 0, adding and removing layers report nothing; EndUpdate
  // reports one change when the count returns to 0.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  // Reports a change of everything (not held back by the update count).
  void Changed();

  // The topmost layer that takes mouse events and whose hit test holds at (x, y), or nullptr.
  TCustomLayer* HitTest(int x, int y) const;

  bool MouseEvents = true;
  TCustomLayer* MouseListener() const { return mouse_listener_; }
  void SetMouseListener(TCustomLayer* layer) { mouse_listener_ = layer; }

  std::function<void()> OnChange;

  // The changes since the last call, for the view's repaint.
  TLayerDamage TakeDamage();
  // Counts additions and removals.
  std::uint64_t StructureVersion() const { return structure_version_; }

 private:
  friend class TCustomLayer;

  void Insert(std::unique_ptr<TCustomLayer> layer);
  void LayerChanged(const TCustomLayer& layer, TLayerChange change);
  void StructureChanged();

  std::vector<std::unique_ptr<TCustomLayer>> layers_;
  TCustomLayer* mouse_listener_ = nullptr;
  int update_count_ = 0;
  TLayerDamage damage_;
  std::uint64_t structure_version_ = 0;
};

}  // namespace plv
