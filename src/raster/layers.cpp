/*
 * Holds the layers of a view and the collection that owns and frees them. Each layer keeps a back
 * pointer to its collection and reports its changes through it. The collection folds those reports
 * into a damage record, which says either "everything" or "one layer's master alpha", and fires
 * OnChange. The view reads and resets that record with TakeDamage. Bitmap layers hook their
 * bitmap's change and resize callbacks: a flag set during SetMasterAlpha marks a change as
 * alpha-only, and other changes bump a content version. Delete and Clear detach a layer (its
 * collection pointer and the mouse listener) before freeing it.
 */
#include "raster/layers.h"

#include <algorithm>

#include "raster/rounding.h"
#include "raster/transfer.h"

namespace plv {

// ---- TCustomLayer

TCustomLayer::TCustomLayer(TLayerCollection& collection) : collection_(&collection) {}

// Finds the layer by address with a linear scan. It gives -1 when the layer is detached or not in
// the list.
int TCustomLayer::Index() const {
  if (collection_ == nullptr) return -1;
  for (int i = 0; i < collection_->Count(); ++i) {
    if (&collection_->Items(i) == this) return i;
  }
  return -1;
}

void TCustomLayer::SetLayerOptions(std::uint32_t options) {
  if (options_ == options) return;
  // A layer that becomes hidden reports too, so that the view drops it.
  const bool was_visible = Visible();
  options_ = options;
  // A change between two hidden states reports nothing.
  if (collection_ != nullptr && (was_visible || Visible())) collection_->LayerChanged(*this, TLayerChange::Appearance);
}

void TCustomLayer::SetVisible(bool visible) {
  // Going through SetLayerOptions means that setting the current visibility returns early, with no
  // report.
  SetLayerOptions(visible ? options_ | LOB_VISIBLE : options_ & ~LOB_VISIBLE);
}

void TCustomLayer::MouseDown(TMouseButton, TShiftState, int, int) {}
void TCustomLayer::MouseMove(TShiftState, int, int) {}
void TCustomLayer::MouseUp(TMouseButton, TShiftState, int, int) {}

// Accepts every point, so a plain layer that takes mouse events is hit anywhere.
bool TCustomLayer::DoHitTest(int, int) { return true; }

void TCustomLayer::Changed(TLayerChange change) {
  // Hidden layers report nothing here. That is why SetLayerOptions reports the hiding itself.
  if (collection_ == nullptr || !Visible()) return;
  collection_->LayerChanged(*this, change);
}

// ---- TPositionedLayer

void TPositionedLayer::SetLocation(const TFloatRect& location) {
  location_ = location;
  Changed(TLayerChange::Location);
}

// The test is half-open. With the default 0..64 rectangle, x = 63 hits and x = 64 misses.
bool TPositionedLayer::DoHitTest(int x, int y) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  return location_.Left <= fx && fx < location_.Right && location_.Top <= fy && fy < location_.Bottom;
}

// ---- TBitmapLayer

TBitmapLayer::TBitmapLayer(TLayerCollection& collection) : TPositionedLayer(collection) {
  // The lambdas capture this. Copying is deleted in TCustomLayer, so the layer cannot be copied
  // away from its callbacks.
  bitmap_.OnChange = [this](TBitmap32&) { BitmapChanged(); };
  // A resize only bumps the version and reports nothing itself.
  bitmap_.OnResize = [this](TBitmap32&) { ++content_version_; };
}

void TBitmapLayer::BitmapChanged() {
  // During SetMasterAlpha the content version is left alone, so the view can reuse the resampled
  // pixels.
  if (setting_master_alpha_) {
    Changed(TLayerChange::MasterAlpha);
    return;
  }
  ++content_version_;
  Changed(TLayerChange::Appearance);
}

void TBitmapLayer::SetMasterAlpha(std::uint32_t master_alpha) {
  setting_master_alpha_ = true;
  // Clears the flag on the way out of an exception too; otherwise later changes would be reported
  // as alpha-only.
  try {
    bitmap_.SetMasterAlpha(master_alpha);
  } catch (...) {
    setting_master_alpha_ = false;
    throw;
  }
  setting_master_alpha_ = false;
}

void TBitmapLayer::Paint(TBitmap32& buffer) {
  if (bitmap_.Empty()) return;
  TransferStretched(buffer, RoundedLocation(Location()), buffer.ClipRect(), bitmap_, bitmap_.StretchFilter(),
                    bitmap_.DrawMode());
}

TRect RoundedLocation(const TFloatRect& location) {
  return {RoundCoordinate(location.Left), RoundCoordinate(location.Top), RoundCoordinate(location.Right),
          RoundCoordinate(location.Bottom)};
}

// ---- TLayerDamage

void TLayerDamage::Note(const TCustomLayer& layer, TLayerChange change) {
  // The first alpha change remembers its layer. An alpha change from a second layer, or any other
  // change, sets All. For example, alpha on A and then alpha on B gives All.
  if (change == TLayerChange::MasterAlpha && (AlphaLayer == nullptr || AlphaLayer == &layer)) {
    AlphaLayer = &layer;
  } else {
    All = true;
  }
}

// ---- TLayerCollection

TLayerCollection::~TLayerCollection() {
  // Layers that outlive the collection's notifications must not call back into it.
  OnChange = nullptr;
  while (!layers_.empty()) layers_.pop_back();
}

// Uses at(): a bad index throws std::out_of_range. A negative index turns into a huge size_t and
// throws as well.
TCustomLayer& TLayerCollection::Items(int index) const { return *layers_.at(static_cast<std::size_t>(index)); }

void TLayerCollection::Insert(std::unique_ptr<TCustomLayer> layer) {
  layers_.push_back(std::move(layer));
  StructureChanged();
}

void TLayerCollection::Delete(int index) {
  // The layer is moved out first so that it is still alive while the listener and back pointer are
  // cleared. Any Changed that reaches it during destruction then returns at once.
  std::unique_ptr<TCustomLayer> layer = std::move(layers_.at(static_cast<std::size_t>(index)));
  layers_.erase(layers_.begin() + index);
  if (mouse_listener_ == layer.get()) mouse_listener_ = nullptr;
  layer->collection_ = nullptr;
  layer.reset();
  StructureChanged();
}

void TLayerCollection::Clear() {
  if (layers_.empty()) return;
  ++update_count_;
  while (!layers_.empty()) {
    std::unique_ptr<TCustomLayer> layer = std::move(layers_.back());
    layers_.pop_back();
    if (mouse_listener_ == layer.get()) mouse_listener_ = nullptr;
    layer->collection_ = nullptr;
  }
  --update_count_;
  // Runs after the count is restored, so an outer BeginUpdate still holds the report back until
  // its EndUpdate.
  StructureChanged();
}

void TLayerCollection::EndUpdate() {
  // Does nothing at count 0, so extra calls never drive the count negative.
  if (update_count_ > 0 && --update_count_ == 0) Changed();
}

void TLayerCollection::Changed() {
  damage_.All = true;
  if (OnChange) OnChange();
}

void TLayerCollection::StructureChanged() {
  ++structure_version_;
  damage_.All = true;
  if (update_count_ == 0 && OnChange) OnChange();
}

void TLayerCollection::LayerChanged(const TCustomLayer& layer, TLayerChange change) {
  // Per-layer changes are not held back by the update count.
  damage_.Note(layer, change);
  if (OnChange) OnChange();
}

TCustomLayer* TLayerCollection::HitTest(int x, int y) const {
  // Walks from the top (last) layer down, so the topmost hit wins.
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    TCustomLayer& layer = **it;
    if ((layer.LayerOptions() & LOB_MOUSE_EVENTS) != 0 && layer.HitTest(x, y)) return &layer;
  }
  return nullptr;
}

TLayerDamage TLayerCollection::TakeDamage() {
  // Hands over the accumulated damage and starts a fresh, empty record.
  const TLayerDamage damage = damage_;
  damage_ = {};
  return damage;
}

}  // namespace plv
