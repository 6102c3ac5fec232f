#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pixels.h"

namespace plv {

class TBitmap;

// A set of pixels as rectangles in y-x banded order, the form of X11 shapes and Qt regions: the
// rectangles of one band share top and bottom and lie left to right without touching; bands lie
// top to bottom, and two bands that touch never cover the same columns (they would be one band).
class TRegion {
 public:
  const std::vector<TRect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  // The smallest rectangle holding every pixel; empty for an empty region.
  TRect Bounds() const;
  bool Contains(int x, int y) const;
  std::uint64_t Area() const;

 private:
  friend class TRegionBuilder;
  std::vector<TRect> rects_;
};

// Columns left .. right - 1 of one row.
struct TSpan {
  int Left = 0;
  int Right = 0;
  friend bool operator==(const TSpan&, const TSpan&) = default;
};

// Builds a region row by row, from the top, in one pass: a row whose spans equal those of the row
// above it extends that band, any other row starts a new one.
class TRegionBuilder {
 public:
  TRegionBuilder() : rects_(&own_rects_) {}
  // Gathers the rectangles in storage (emptied first), whose memory a caller keeps from region to
  // region; Finish copies them out at their exact number.
  explicit TRegionBuilder(std::vector<TRect>& storage) : rects_(&storage) { storage.clear(); }
  TRegionBuilder(const TRegionBuilder&) = delete;
  TRegionBuilder& operator=(const TRegionBuilder&) = delete;

  // Adds row y, below every row added before, with its spans sorted left to right, not empty and
  // not touching.
  void AddRow(int y, std::span<const TSpan> spans);
  TRegion Finish();

 private:
  void CloseBand();

  std::vector<TRect> own_rects_;
  std::vector<TRect>* rects_;
  std::size_t band_start_ = 0;  // index of the first rectangle of the open band
  int band_bottom_ = 0;         // the open band's bottom; its rectangles get it when it closes
};

// The window shape of a frame outline: every pixel whose colour equals that of the top-left pixel
// (all three bytes; no tolerance) is cut away, also where such pixels are enclosed by others, and
// the rest is the region, in window pixels. An outline of no width or no height gives an empty
// region. The outline is converted to 24 bits per pixel in place first, so a palette outline is
// compared by its colours and the fourth byte of a 32-bit outline counts for nothing.
TRegion BitmapToRegion(TBitmap& Outline);

}  // namespace plv
