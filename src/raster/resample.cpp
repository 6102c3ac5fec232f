// The stretch algorithms on the row kernels of the tier in force. They give the same bits as the
// pixel-by-pixel definitions in resample_reference.cpp:
// - MagnifyLinear mixes each source row horizontally once (the upper and lower mixes of
//   InterpolatePixel are the same for every destination row that uses that source row) and then
//   mixes two such rows vertically per destination row.
// - ResampleLinear sums in 16-bit lanes where the weights allow it: with weights of at least 0 that
//   add up to 256 a vertical sum never exceeds 255 * 256. The horizontal pass then multiplies those
//   sums, offset by -32768 into signed 16 bits, with 16-bit weights into exact 32-bit sums.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/kernels.h"
#include "raster/resample.h"
#include "raster/resample_literal.h"
#include "raster/resample_plan.h"
#include "raster/rounding.h"
#include "raster/stretch.h"

namespace plv {

namespace detail {

namespace {

// Writes a finished row of samples: stored as they are (dmOpaque) or blended (dmBlend).
void PutRow(const RasterKernels& k, const TColor32* samples, TColor32* dst, int count, TDrawMode mode,
            std::uint32_t master) {
  if (mode == dmOpaque) {
    std::copy_n(samples, count, dst);
  } else {
    k.BlendPixelMasterRow(samples, dst, count, master);
  }
}

// Two source rows mixed horizontally, kept while consecutive destination rows need them.
class MixedRows {
 public:
  MixedRows(const TBitmap32& src, const std::vector<std::int32_t>& positions,
            const std::vector<std::uint64_t>& weights, const RasterKernels& k)
      : src_(src), positions_(positions), weights_(weights), k_(k) {
    for (Slot& s : slots_) s.pixels.resize(positions.size());
  }

  // The mixed row of source row y; `keep` is a row whose slot must not be reused.
  const TColor32* Get(int y, int keep) {
    for (Slot& s : slots_) {
      if (s.row == y) return s.pixels.data();
    }
    Slot& s = slots_[0].row == keep ? slots_[1] : slots_[0];
    s.row = y;
    k_.InterpolateHorizontal(src_.ScanLine(y), positions_.data(), weights_.data(), static_cast<int>(positions_.size()),
                             s.pixels.data());
    return s.pixels.data();
  }

 private:
  struct Slot {
    int row = -1;
    std::vector<TColor32> pixels;
  };
  const TBitmap32& src_;
  const std::vector<std::int32_t>& positions_;
  const std::vector<std::uint64_t>& weights_;
  const RasterKernels& k_;
  Slot slots_[2];
};

}  // namespace

void MagnifyLinearInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                       TDrawMode mode, std::uint32_t master) {
  const RasterKernels& k = Kernels();
  const auto hmap = BuildInterpolationMap(dst_rect.Left, dst_rect.Right, clip.Left, clip.Right, src.Width());
  const auto vmap = BuildInterpolationMap(dst_rect.Top, dst_rect.Bottom, clip.Top, clip.Bottom, src.Height());
  const int width = clip.Width();
  std::vector<std::int32_t> positions(static_cast<std::size_t>(width));
  std::vector<std::uint64_t> weights(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    positions[static_cast<std::size_t>(i)] = hmap[static_cast<std::size_t>(i)].Position;
    weights[static_cast<std::size_t>(i)] = 0x0001000100010001ull * static_cast<std::uint64_t>(hmap[static_cast<std::size_t>(i)].Weight);
  }
  MixedRows mixed(src, positions, weights, k);
  std::vector<TColor32> samples(static_cast<std::size_t>(width));
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const TInterpolationEntry& v = vmap[static_cast<std::size_t>(y - clip.Top)];
    TColor32* out = dst.At(clip.Left, y);
    // Weight 256 takes the upper row alone and 0 the lower one, in both variants.
    const TColor32* row;
    if (v.Weight == 256) {
      row = mixed.Get(v.Position, -1);
    } else if (v.Weight == 0) {
      row = mixed.Get(v.Position + 1, -1);
    } else {
      const TColor32* top = mixed.Get(v.Position, v.Position + 1);
      const TColor32* bottom = mixed.Get(v.Position + 1, v.Position);
      TColor32* target = mode == dmOpaque ? out : samples.data();
      k.InterpolateVertical(top, bottom, static_cast<std::uint32_t>(v.Weight), width, target);
      if (mode != dmOpaque) k.BlendPixelMasterRow(samples.data(), out, width, master);
      continue;
    }
    PutRow(k, row, out, width, mode, master);
  }
}

void ResampleLinearInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                        TDrawMode mode, std::uint32_t master) {
  const TMappingTable horizontal = BuildClusters(dst_rect.Left, dst_rect.Right, clip.Left, clip.Right, src.Width());
  const TMappingTable vertical = BuildClusters(dst_rect.Top, dst_rect.Bottom, clip.Top, clip.Bottom, src.Height());
  ResamplePlan plan(horizontal, vertical);
  if (!plan.Fits()) {
    ResampleLinearLiteral(dst, dst_rect, clip, src, mode, master);
    return;
  }
  const RasterKernels& k = Kernels();
  const auto source_row = [&](int y) { return src.ScanLine(y); };
  const int width = clip.Width();
  std::vector<TColor32> samples(static_cast<std::size_t>(width));
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const auto j = static_cast<std::size_t>(y - clip.Top);
    TColor32* out = dst.At(clip.Left, y);
    if (mode == dmOpaque) {
      plan.ResampleRow(j, source_row, out);
    } else {
      plan.ResampleRow(j, source_row, samples.data());
      k.BlendPixelMasterRow(samples.data(), out, width, master);
    }
  }
}

void NearestInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                 TDrawMode mode, std::uint32_t master) {
  auto positions = [](int dst_lo, int dst_hi, int clip_lo, int clip_hi, int src_size) {
    const float scale = Single(src_size / (static_cast<double>(dst_hi) - dst_lo));
    std::vector<int> p;
    for (long long x = clip_lo; x < clip_hi; ++x) {
      const int s = FloorToInt(Single((static_cast<double>(x) - dst_lo + 0.5) * scale));
      p.push_back(std::clamp(s, 0, src_size - 1));
    }
    return p;
  };
  const RasterKernels& k = Kernels();
  const auto xs = positions(dst_rect.Left, dst_rect.Right, clip.Left, clip.Right, src.Width());
  const auto ys = positions(dst_rect.Top, dst_rect.Bottom, clip.Top, clip.Bottom, src.Height());
  std::vector<TColor32> samples(xs.size());
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const TColor32* row = src.ScanLine(ys[static_cast<std::size_t>(y - clip.Top)]);
    for (std::size_t i = 0; i < xs.size(); ++i) samples[i] = row[xs[i]];
    PutRow(k, samples.data(), dst.At(clip.Left, y), clip.Width(), mode, master);
  }
}

StretchKind StretchKindFor(const TRect& dst_rect, const TBitmap32& src, TStretchFilter filter) {
  if (filter == sfNearest) return StretchKind::Nearest;
  const long long dst_w = static_cast<long long>(dst_rect.Right) - dst_rect.Left;
  const long long dst_h = static_cast<long long>(dst_rect.Bottom) - dst_rect.Top;
  if (dst_w > src.Width() && dst_h > src.Height() && src.Width() > 1 && src.Height() > 1) return StretchKind::Magnify;
  return StretchKind::Resample;
}

void StretchInto(const PixelTarget& dst, const TRect& dst_rect, const TRect& clip, const TBitmap32& src,
                 TStretchFilter filter, TDrawMode mode, std::uint32_t master) {
  switch (StretchKindFor(dst_rect, src, filter)) {
    case StretchKind::Magnify:
      MagnifyLinearInto(dst, dst_rect, clip, src, mode, master);
      break;
    case StretchKind::Resample:
      ResampleLinearInto(dst, dst_rect, clip, src, mode, master);
      break;
    case StretchKind::Nearest:
      NearestInto(dst, dst_rect, clip, src, mode, master);
      break;
  }
}

}  // namespace detail

namespace {

// The clip as the algorithms expect it: inside dst and inside dst_rect.
TRect ReducedClip(const TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip) {
  return Intersect(Intersect(dst_clip, {0, 0, dst.Width(), dst.Height()}), dst_rect);
}

}  // namespace

void MagnifyLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                   TDrawMode mode) {
  const TRect clip = ReducedClip(dst, dst_rect, dst_clip);
  if (clip.IsEmpty() || src.Width() < 2 || src.Height() < 2 || mode == dmCustom) return;
  detail::MagnifyLinearInto(detail::PixelTarget::Of(dst), dst_rect, clip, src, mode, detail::EffectiveMaster(src));
}

void ResampleLinear(TBitmap32& dst, const TRect& dst_rect, const TRect& dst_clip, const TBitmap32& src,
                    TDrawMode mode) {
  const TRect clip = ReducedClip(dst, dst_rect, dst_clip);
  if (clip.IsEmpty() || src.Empty() || mode == dmCustom) return;
  detail::ResampleLinearInto(detail::PixelTarget::Of(dst), dst_rect, clip, src, mode, detail::EffectiveMaster(src));
}

}  // namespace plv
