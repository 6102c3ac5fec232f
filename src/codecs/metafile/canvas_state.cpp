// The device context's state: the canvas over its tile, saved states, the object table.
#include <algorithm>

#include "codecs/metafile/gdi_canvas.h"

namespace plv {

// Ops and points are appended as they stand. The other path's leading move therefore starts a new
// figure unless the caller rewrites it, as ContinueOrStroke does.
void TGdiCanvas::TDevPath::Append(const TDevPath& other) {
  ops.insert(ops.end(), other.ops.begin(), other.ops.end());
  points.insert(points.end(), other.points.begin(), other.points.end());
}

TGdiCanvas::TGdiCanvas(const TCanvasTarget& target, const TCanvasSetup& setup) : target_(target), setup_(setup) {
  cr_.reset(cairo_create(target_.Surface));
  cairo_set_antialias(cr_.get(), CAIRO_ANTIALIAS_NONE);
  pixels_ = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target_.Surface));
  // The stride is converted from bytes to 32-bit pixels, which is the unit that pixels_ is indexed
  // in.
  stride_ = cairo_image_surface_get_stride(target_.Surface) / 4;
  // The object table is capped at 65536 slots whatever the setup asks for.
  objects_.resize(std::min<std::size_t>(setup_.ObjectSlots, 65536));
  // Drawing starts with the stock black pen, white brush and system font.
  SelectStockObject(soBlackPen);
  SelectStockObject(soWhiteBrush);
  SelectStockObject(soSystemFont);
}

TGdiCanvas::~TGdiCanvas() {
  // The context is released before the surface is flushed, so the flush comes after every drawing
  // call on it.
  cr_.reset();
  cairo_surface_flush(target_.Surface);
}


void TGdiCanvas::SaveDC() {
  // Saves beyond kMaxSavedStates are dropped without notice. A later RestoreDC then counts only
  // the states actually stored.
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

void TGdiCanvas::RestoreDC(int which) {
  // Negative: relative to the last save (-1 the last one); positive: the n-th save counted from 1.
  std::size_t index;
  if (which < 0) {
    // Widening to long long lets the most negative int be negated without overflow.
    const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(which));
    if (back > saved_.size()) return;
    // For example, with 3 saves, -1 gives index 2 (the last save) and -3 gives index 0. Zero or an
    // out-of-range count is ignored.
    index = saved_.size() - back;
  } else {
    if (which == 0 || static_cast<std::size_t>(which) > saved_.size()) return;
    index = static_cast<std::size_t>(which) - 1;
  }
  state_ = saved_[index];
  // Restoring removes the restored state and every later save. With 3 saves, RestoreDC(1) leaves
  // none.
  saved_.resize(index);
}

void TGdiCanvas::PutObject(std::size_t index, TGdiObject object) {
  if (index == 0 || index >= objects_.size()) return;  // slot 0 is the metafile itself
  // Any object already in the slot is replaced. first_free_ is not moved here.
  objects_[index] = std::make_shared<const TGdiObject>(std::move(object));
}

void TGdiCanvas::AddObject(TGdiObject object) {
  while (first_free_ < objects_.size() && objects_[first_free_]) ++first_free_;
  // first_free_ is the lowest slot that may be free; filled slots are skipped. If the table is
  // full, the object is dropped.
  if (first_free_ < objects_.size()) objects_[first_free_++] = std::make_shared<const TGdiObject>(std::move(object));
}

void TGdiCanvas::SelectObject(std::size_t index) {
  if (index >= objects_.size() || !objects_[index]) return;
  const std::shared_ptr<const TGdiObject>& object = objects_[index];
  if (auto* pen = std::get_if<TGdiPen>(object.get())) {
    // The aliasing constructor points at the pen inside the variant but shares ownership of the
    // whole object. A selected pen therefore stays alive after DeleteObject empties its slot.
    state_.pen = std::shared_ptr<const TGdiPen>(object, pen);
  } else if (auto* brush = std::get_if<TGdiBrush>(object.get())) {
    state_.brush = std::shared_ptr<const TGdiBrush>(object, brush);
  } else if (auto* font = std::get_if<TGdiFont>(object.get())) {
    state_.font = std::shared_ptr<const TGdiFont>(object, font);
  } else if (auto* region = std::get_if<TGdiRegion>(object.get())) {
    // A region is not kept as state; selecting it sets the clip.
    SelectClipRegion(region);
  }
}

void TGdiCanvas::SelectStockObject(std::uint32_t stock) {
  // Stock objects are created fresh into the state and never enter the object table. Unknown stock
  // values change nothing.
  auto brush = [&](std::uint32_t style, TColor32 color) {
    TGdiBrush b;
    b.Style = style;
    b.Color = color;
    state_.brush = std::make_shared<const TGdiBrush>(b);
  };
  auto pen = [&](std::uint32_t style, TColor32 color) {
    TGdiPen p;
    p.Style = style;
    p.Color = color;
    state_.pen = std::make_shared<const TGdiPen>(p);
  };
  switch (stock) {
    case soWhiteBrush: brush(bsSolid, 0xFFFFFFFF); break;
    case soLtGrayBrush: brush(bsSolid, 0xFFC0C0C0); break;
    case soGrayBrush: brush(bsSolid, 0xFF808080); break;
    case soDkGrayBrush: brush(bsSolid, 0xFF404040); break;
    case soBlackBrush: brush(bsSolid, 0xFF000000); break;
    case soNullBrush: brush(bsNull, 0xFF000000); break;
    case soDcBrush: brush(bsSolid, 0xFFFFFFFF); break;
    case soWhitePen: pen(psSolid, 0xFFFFFFFF); break;
    case soBlackPen: case soDcPen: pen(psSolid, 0xFF000000); break;
    case soNullPen: pen(psNull, 0xFF000000); break;
    case soOemFixedFont: case soAnsiFixedFont: case soSystemFixedFont: {
      TGdiFont f;
      f.Face = "monospace";
      state_.font = std::make_shared<const TGdiFont>(f);
      break;
    }
    case soAnsiVarFont: case soSystemFont: case soDeviceDefaultFont: case soDefaultGuiFont: {
      TGdiFont f;
      f.Face = "sans-serif";
      state_.font = std::make_shared<const TGdiFont>(f);
      break;
    }
    default: break;
  }
}

void TGdiCanvas::DeleteObject(std::size_t index) {
  if (index >= objects_.size()) return;
  objects_[index].reset();
  // The lowered first_free_ lets the next AddObject reuse this slot.
  first_free_ = std::min(first_free_, index);
}

// Without a selected font the character set is 0.
std::uint8_t TGdiCanvas::FontCharSet() const { return state_.font ? state_.font->CharSet : 0; }

}  // namespace plv
