#include "window/window_region.h"

#include <algorithm>
#include <bit>


#include "codecs/bitmap.h"
#include "window/key_mask.h"

namespace plv {

// ---- TRegion

TRect TRegion::Bounds() const {
  if (rects_.empty()) return {};
  TRect bounds{rects_.front().Left, rects_.front().Top, rects_.front().Right, rects_.back().Bottom};
  for (const TRect& r : rects_) {
    bounds.Left = std::min(bounds.Left, r.Left);
    bounds.Right = std::max(bounds.Right, r.Right);
  }
  return bounds;
}

bool TRegion::Contains(int x, int y) const {
  return std::any_of(rects_.begin(), rects_.end(), [x, y](const TRect& r) {
    return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
  });
}

std::uint64_t TRegion::Area() const {
  std::uint64_t area = 0;
  for (const TRect& r : rects_) area += static_cast<std::uint64_t>(r.Width()) * static_cast<std::uint64_t>(r.Height());
  return area;
}

// ---- TRegionBuilder

void TRegionBuilder::AddRow(int y, std::span<const TSpan> spans) {
  std::vector<TRect>& rects = *rects_;
  const std::size_t band_size = rects.size() - band_start_;
  if (band_size != 0 && band_bottom_ == y && band_size == spans.size()) {
    bool same = true;
    for (std::size_t i = 0; i < band_size && same; ++i) {
      const TRect& r = rects[band_start_ + i];
      same = r.Left == spans[i].Left && r.Right == spans[i].Right;
    }
    if (same) {
      band_bottom_ = y + 1;
      return;
    }
  }
  CloseBand();
  band_start_ = rects.size();
  band_bottom_ = y + 1;
  for (const TSpan& s : spans) rects.push_back({s.Left, y, s.Right, y + 1});
}

void TRegionBuilder::CloseBand() {
  std::vector<TRect>& rects = *rects_;
  for (std::size_t i = band_start_; i < rects.size(); ++i) rects[i].Bottom = band_bottom_;
}

TRegion TRegionBuilder::Finish() {
  CloseBand();
  TRegion region;
  if (rects_ == &own_rects_) {
    region.rects_ = std::move(own_rects_);
  } else {
    region.rects_.assign(rects_->begin(), rects_->end());
  }
  rects_->clear();
  band_start_ = 0;
  band_bottom_ = 0;
  return region;
}

// ---- BitmapToRegion

namespace {

constexpr TColor32 kColourBytes = 0x00FFFFFFu;

// The kept spans of one row, the maximal runs of pixels whose colour is not the key, found from
// the row's key mask: each set bit of (kept ^ kept shifted by one) is where a run starts or ends.
void KeptSpans(const std::uint64_t* key_bits, int width, std::vector<TSpan>& spans) {
  spans.clear();
  bool open = false;  // inside a kept run
  int start = 0;
  std::uint64_t carry = 0;  // whether the pixel before the word was kept
  const int words = (width + 63) / 64;
  for (int w = 0; w < words; ++w) {
    const int base = w * 64;
    std::uint64_t kept = ~key_bits[w];
    if (width - base < 64) kept &= (std::uint64_t{1} << (width - base)) - 1;
    std::uint64_t edges = kept ^ (kept << 1 | carry);
    carry = kept >> 63;
    while (edges != 0) {
      const int x = base + std::countr_zero(edges);
      edges &= edges - 1;
      if (open) {
        spans.push_back({start, x});
      } else {
        start = x;
      }
      open = !open;
    }
  }
  if (open) spans.push_back({start, width});
}

}  // namespace

TRegion BitmapToRegion(TBitmap& Outline) {
  Outline.SetPixelFormat(pf24bit);
  const int width = Outline.Width();
  const int height = Outline.Height();
  // Growing a region's vector row by row would map fresh memory at every doubling: the rectangles
  // gather in memory kept from call to call instead.
  static thread_local std::vector<TRect> storage;
  TRegionBuilder builder(storage);
  if (width <= 0 || height <= 0) return builder.Finish();
  const TColor32 key = Outline.ScanLine(0)[0] & kColourBytes;
  const detail::KeyMaskRowFn key_mask = detail::KeyMaskRow();
  std::vector<std::uint64_t> key_bits(static_cast<std::size_t>(width + 63) / 64);
  std::vector<TSpan> spans;
  spans.reserve(64);
  for (int y = 0; y < height; ++y) {
    key_mask(Outline.ScanLine(y), width, key, key_bits.data());
    KeptSpans(key_bits.data(), width, spans);
    builder.AddRow(y, spans);
  }
  return builder.Finish();
}

}  // namespace plv
