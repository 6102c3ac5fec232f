/*
 * Redraws an area of a target bitmap from a background colour and the visible bitmap layers,
 * bottom to top, and keeps per-layer state between paints so that repeated work is skipped. Paint
 * chooses between doing nothing, a full repaint through Full (which prepares each layer by
 * Prepare, Sample and BuildRuns) and an incremental repaint through Incremental when only one
 * layer's master alpha changed. For that fading layer a full paint saves what lies beneath it, and
 * BuildAbove works out once how the layers above change each pixel, so later alpha steps redraw
 * only its clip. All caches are tied to the buffer, area, background and layer structure recorded
 * by Paint; Forget drops them.
 */
#include "raster/compositor.h"

#include <algorithm>
#include <cstring>

#include "raster/kernels.h"
#include "raster/stretch.h"

namespace plv::detail {

namespace {

// Gaps shorter than this between two runs are blended through: the kernels leave pixels of weight
// 0 as they are, and one call costs more than a few pixels.
constexpr int kRunGap = 16;

// Rows are half-open: Top is inside, Bottom is not.
bool Contains(const TRect& r, int y) { return r.Top <= y && y < r.Bottom; }

// Tells whether samples already made for a layer still hold every pixel its new clip needs.
bool Covers(const TRect& outer, const TRect& inner) {
  return outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

TRect Moved(const TRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

bool SameSize(const TRect& a, const TRect& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// Whether a pixel of alpha fa has a blend weight other than 0, for each way of blending.
struct WeightTest {
  // block selects the weight test of the kernels used for a layer drawn at its own size; otherwise
  // that of the per-pixel master blend used on resampled layers.
  bool block;
  std::uint32_t master;
  bool operator()(std::uint32_t fa) const {
    if (fa == 0) return false;
    // Resampled layers: the weight ((M + 1) * fa) >> 8 of the per-pixel master blend, with M
    // capped at 255 as ApplyRange caps it.
    if (!block) return (((master > 255 ? 255 : master) + 1) * fa) >> 8 != 0;
    // Unscaled layers: at master 255 or more BlendRow gives every fa above 0 a weight; below it
    // BlendRowMaster's ((fa + 1) * M) >> 8 applies, e.g. M = 100 leaves fa = 1 at 0 but gives fa =
    // 2 a weight of 1.
    return master >= 255 || (((fa + 1) * master) >> 8) != 0;
  }
};

}  // namespace

// (x, y) are buffer coordinates inside Clip. An unscaled layer is read straight from its bitmap;
// otherwise the resampled block is read, whose rows are Sampled.Width() wide and whose origin is
// Sampled's corner relative to Dest.
const TColor32* Compositor::LayerState::Source(int x, int y) const {
  if (Block) return Layer->Bitmap().ScanLine(y - Dest.Top) + (x - Dest.Left);
  return Resampled.data() + static_cast<std::ptrdiff_t>(y - Dest.Top - Sampled.Top) * Sampled.Width() +
         (x - Dest.Left - Sampled.Left);
}

// The samples, runs and flags depend on exactly these: the same layer object, content version,
// bitmap size, filter and draw mode. Position and master alpha are checked elsewhere.
bool Compositor::LayerState::MadeFrom(const TBitmapLayer& layer) const {
  const TBitmap32& b = layer.Bitmap();
  return Layer == &layer && Version == layer.ContentVersion() && SourceWidth == b.Width() &&
         SourceHeight == b.Height() && Filter == b.StretchFilter() && Mode == b.DrawMode();
}

// With valid_ false, the next Paint takes the full path whatever its arguments.
void Compositor::Forget() {
  valid_ = false;
  above_ready_ = false;
  states_.clear();
  below_.clear();
  below_ready_ = false;
}

void Compositor::Paint(TBitmap32& buffer, const TRect& area, TColor32 background, const TLayerCollection& layers,
                       const TLayerDamage& damage) {
  // The cache holds only for the same buffer memory and size, area, background and layer
  // structure; any difference forces a full paint.
  const bool same = valid_ && buffer.Bits() == buffer_bits_ && buffer.Width() == buffer_width_ &&
                    buffer.Height() == buffer_height_ && area == area_ && background == background_ &&
                    layers.StructureVersion() == structure_version_;
  if (same && damage.Empty()) {
    ++counts_.Unchanged;
    return;
  }
  // Only the fading layer's alpha changed, and the last full paint saved what lies beneath it. If
  // the layer is unmoved and its samples still hold, the new master alpha is taken and only the
  // layer's clip is redrawn.
  if (same && !damage.All && damage.AlphaLayer == fading_ && below_ready_) {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      LayerState& s = states_[i];
      if (s.Layer != fading_) continue;
      if (s.MadeFrom(*s.Layer) && s.Dest == RoundedLocation(s.Layer->Location())) {
        s.Master = s.Layer->Bitmap().MasterAlpha();
        Incremental(buffer, i);
        ++counts_.Partial;
        return;
      }
    }
  }
  // A new layer structure invalidates every cached state and the fading layer; otherwise Full
  // carries the states over, matched by layer.
  if (layers.StructureVersion() != structure_version_) {
    states_.clear();
    fading_ = nullptr;
  }
  // The fading layer stays chosen across full paints until another layer is reported or the
  // structure changes.
  if (damage.AlphaLayer != nullptr) fading_ = damage.AlphaLayer;
  buffer_bits_ = buffer.Bits();
  buffer_width_ = buffer.Width();
  buffer_height_ = buffer.Height();
  area_ = area;
  background_ = background;
  structure_version_ = layers.StructureVersion();
  Full(buffer, layers);
  ++counts_.Full;
  valid_ = true;
}

void Compositor::Prepare(LayerState& state, const TBitmapLayer& layer) {
  const TBitmap32& b = layer.Bitmap();
  const TRect dest = RoundedLocation(layer.Location());
  const TRect clip = Intersect(dest, area_);
  // Coordinates are bounded by 2^29, so sizes and differences fit.
  const bool same_samples = state.MadeFrom(layer) && SameSize(state.Dest, dest);
  // same_samples allows the samples to be reused after a move at the same size; same also needs an
  // unchanged position and clip, in which case nothing is redone.
  const bool same = same_samples && state.Dest == dest && state.Clip == clip;
  // Refreshed on every paint because MadeFrom does not cover the master alpha.
  state.Master = b.MasterAlpha();
  state.Reused = same;
  if (!same) {
    state.Layer = &layer;
    state.Version = layer.ContentVersion();
    state.SourceWidth = b.Width();
    state.SourceHeight = b.Height();
    state.Filter = b.StretchFilter();
    state.Mode = b.DrawMode();
    state.Dest = dest;
    state.Clip = clip;
    // Apply falls back to whole ranges until BuildRuns runs again, which happens from the next
    // paint that reuses this state.
    state.RunsMaster = LayerState::kNoRuns;
    // dmCustom layers, empty bitmaps and layers wholly outside the area keep a state but are not
    // Drawable, which Full checks before drawing.
    state.Drawable = !b.Empty() && !clip.IsEmpty() && (state.Mode == dmOpaque || state.Mode == dmBlend);
    // When the destination is exactly the bitmap's size, its pixels are read directly and no
    // samples are kept.
    state.Block = static_cast<long long>(dest.Right) - dest.Left == b.Width() &&
                  static_cast<long long>(dest.Bottom) - dest.Top == b.Height();
    if (state.Drawable && !state.Block) {
      Sample(state, b, same_samples);
    } else {
      state.Resampled.clear();
      state.Sampled = {};
    }
  }
  // Runs pay off for layers that stay put from one paint to the next.
  if (state.Reused && state.Draws() && state.Mode == dmBlend && state.RunsMaster != state.Master) BuildRuns(state);
}

// Fills state.Resampled with the stretched pixels of dest's part inside the clip, in dest's own
// coordinates. With keep, the old samples are valid for this size, so only the pixels they lack
// are stretched.
void Compositor::Sample(LayerState& state, const TBitmap32& bitmap, bool keep) {
  const TRect& dest = state.Dest;
  const TRect needed = Moved(state.Clip, -dest.Left, -dest.Top);
  // The clip shrank or moved within what is already sampled: the larger old block stays, since
  // Source indexes it through Sampled.
  if (keep && Covers(state.Sampled, needed)) {
    ++counts_.SamplesMoved;
    return;
  }
  // The overlap of the old and new blocks; it is empty without keep.
  const TRect kept = keep ? Intersect(state.Sampled, needed) : TRect{};
  std::vector<TColor32> samples(static_cast<std::size_t>(needed.Width()) * static_cast<std::size_t>(needed.Height()));
  // Pixel (x, y) of dest's own coordinates lives at samples[(y - needed.Top) * width + x - needed.Left].
  const PixelTarget target{samples.data(), needed.Width(), needed.Left, needed.Top};
  // The samples themselves: what the stretch would store with dmOpaque.
  const auto resample = [&](const TRect& part) {
    if (part.IsEmpty()) return;
    // StretchInto works in buffer coordinates, so the target's origin is shifted by dest's corner,
    // as each part is.
    const PixelTarget at_dest{target.Bits, target.Stride, target.Left + dest.Left, target.Top + dest.Top};
    StretchInto(at_dest, dest, Moved(part, dest.Left, dest.Top), bitmap, state.Filter, dmOpaque, 255);
  };
  if (kept.IsEmpty()) {
    resample(needed);
  } else {
    // The overlap is copied; then four disjoint pieces cover the rest. E.g. needed {0,0,10,10} and
    // kept {2,3,10,10} give a top band {0,0,10,3}, a left part {0,3,2,10} and two empty pieces
    // that resample skips.
    ++counts_.SamplesMoved;
    const auto width = static_cast<std::size_t>(kept.Width());
    for (int y = kept.Top; y < kept.Bottom; ++y) {
      const TColor32* from = state.Resampled.data() +
                             static_cast<std::ptrdiff_t>(y - state.Sampled.Top) * state.Sampled.Width() +
                             (kept.Left - state.Sampled.Left);
      std::copy_n(from, width, target.At(kept.Left, y));
    }
    // What lies around the kept block: the bands above and below it, the parts left and right.
    resample({needed.Left, needed.Top, needed.Right, kept.Top});
    resample({needed.Left, kept.Bottom, needed.Right, needed.Bottom});
    resample({needed.Left, kept.Top, kept.Left, kept.Bottom});
    resample({kept.Right, kept.Top, needed.Right, kept.Bottom});
  }
  state.Resampled = std::move(samples);
  state.Sampled = needed;
}

// For each clip row, records the x ranges worth blending, so Apply can skip stretches whose weight
// is 0. Runs holds absolute start and end pairs; RunStarts[r] and RunStarts[r + 1] bound row r's
// pairs.
void Compositor::BuildRuns(LayerState& state) {
  const WeightTest weighs{state.Block, state.Master};
  bool table[256];
  // The weight depends only on alpha, so it is tabulated once for all 256 values.
  for (std::uint32_t a = 0; a < 256; ++a) table[a] = weighs(a);
  const TRect& clip = state.Clip;
  state.RunStarts.assign(1, 0);
  state.Runs.clear();
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const TColor32* p = state.Source(clip.Left, y);
    const int width = clip.Width();
    int x = 0;
    while (x < width) {
      while (x < width && !table[p[x] >> 24]) ++x;
      if (x == width) break;
      const int start = x;
      int end = x;
      // Extend over pixels with weight and over short gaps.
      while (x < width) {
        if (table[p[x] >> 24]) {
          // end stays one past the last weighted pixel, so a trailing gap never becomes part of a
          // run.
          end = ++x;
        } else if (x - end < kRunGap) {
          ++x;
        } else {
          // With kRunGap 16, weighted pixels at 0 and 11 form the run [0, 12), while 16 weightless
          // pixels after 0 close the run as [0, 1).
          break;
        }
      }
      state.Runs.push_back(clip.Left + start);
      state.Runs.push_back(clip.Left + end);
    }
    state.RunStarts.push_back(static_cast<int>(state.Runs.size()));
  }
  // Apply uses the runs only while the master equals this value.
  state.RunsMaster = state.Master;
}

// Uses the kernel that WeightTest models: a copy for dmOpaque, the per-pixel master blend for
// resampled layers, and BlendRow or BlendRowMaster for unscaled layers depending on whether the
// master reaches 255.
void Compositor::ApplyRange(const LayerState& state, TColor32* row, int y, int x0, int x1) const {
  const TColor32* src = state.Source(x0, y);
  TColor32* dst = row + x0;
  const int count = x1 - x0;
  const RasterKernels& k = Kernels();
  if (state.Mode == dmOpaque) {
    std::memmove(dst, src, static_cast<std::size_t>(count) * sizeof(TColor32));
  } else if (!state.Block) {
    k.BlendPixelMasterRow(src, dst, count, state.Master > 255 ? 255 : state.Master);
  } else if (state.Master >= 255) {
    k.BlendRow(src, dst, count);
  } else {
    k.BlendRowMaster(src, dst, count, state.Master);
  }
}

void Compositor::Apply(const LayerState& state, TColor32* row, int y, int x0, int x1) const {
  // Runs made for another master, or none since Prepare, would misjudge which pixels have weight,
  // so the whole range is drawn.
  if (state.RunsMaster != state.Master) {
    ApplyRange(state, row, y, x0, x1);
    return;
  }
  const std::size_t r = static_cast<std::size_t>(y - state.Clip.Top);
  // Each run is cut to [x0, x1), because ApplyAbove passes partial ranges.
  for (int i = state.RunStarts[r]; i < state.RunStarts[r + 1]; i += 2) {
    const int a = std::max(x0, state.Runs[static_cast<std::size_t>(i)]);
    const int b = std::min(x1, state.Runs[static_cast<std::size_t>(i) + 1]);
    if (a < b) ApplyRange(state, row, y, a, b);
  }
}

// Rebuilds the state list in layer order, carrying over each visible layer's old state so its
// samples and runs survive, then draws every row from the background up.
void Compositor::Full(TBitmap32& buffer, const TLayerCollection& layers) {
  // States may change here, so the cache of the layers above is rebuilt on the next incremental
  // paint.
  above_ready_ = false;
  std::vector<LayerState> states;
  for (int i = 0; i < layers.Count(); ++i) {
    const auto& layer = static_cast<const TBitmapLayer&>(layers.Items(i));
    if (!layer.Visible()) continue;
    // Hidden layers get no state; states of layers no longer present go with the old list.
    auto kept = std::find_if(states_.begin(), states_.end(), [&](const LayerState& s) { return s.Layer == &layer; });
    states.push_back(kept != states_.end() ? std::move(*kept) : LayerState{});
    Prepare(states.back(), layer);
  }
  states_ = std::move(states);

  // What lies below the fading layer is kept while it is painted.
  std::size_t fading = states_.size();
  below_ready_ = false;
  below_is_background_ = true;
  // The fading layer is the first drawable state of fading_. below_is_background_ stays true only
  // if no layer before it draws, and then nothing needs saving.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].Layer == fading_ && states_[i].Drawable) {
      fading = i;
      break;
    }
    if (states_[i].Draws()) below_is_background_ = false;
  }
  if (fading < states_.size() && !below_is_background_) {
    const TRect& c = states_[fading].Clip;
    // One row per clip row, with clip-relative columns.
    below_.resize(static_cast<std::size_t>(c.Width()) * static_cast<std::size_t>(c.Height()));
  } else {
    below_.clear();
  }

  for (int y = area_.Top; y < area_.Bottom; ++y) {
    TColor32* row = buffer.ScanLine(y);
    std::fill(row + area_.Left, row + area_.Right, background_);
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const LayerState& s = states_[i];
      if (!s.Drawable || !Contains(s.Clip, y)) continue;
      if (i == fading && !below_is_background_) {
        // Saved before the fading layer is applied, so it holds the background and every layer
        // beneath it.
        std::copy(row + s.Clip.Left, row + s.Clip.Right,
                  below_.begin() + static_cast<std::ptrdiff_t>(y - s.Clip.Top) * s.Clip.Width());
      }
      if (s.Draws()) Apply(s, row, y, s.Clip.Left, s.Clip.Right);
    }
  }
  // Incremental paints need this, and it is set only when the fading layer was found drawable.
  below_ready_ = fading < states_.size();
}

void Compositor::ApplyAbove(std::size_t index, TColor32* row, int y, int x0, int x1) const {
  for (std::size_t j = index + 1; j < states_.size(); ++j) {
    const LayerState& s = states_[j];
    if (!s.Draws() || !Contains(s.Clip, y)) continue;
    const int a = std::max(x0, s.Clip.Left);
    const int b = std::min(x1, s.Clip.Right);
    if (a < b) Apply(s, row, y, a, b);
  }
}

// Caches how the layers above the fading layer change each pixel of its clip. Where painting them
// over all 0 and over all 255 differs by at most 1 per channel, the output depends on the input
// only through one threshold, so Incremental can use StepMap there instead of blending.
void Compositor::BuildAbove(std::size_t index) {
  const TRect& c = states_[index].Clip;
  const std::size_t width = static_cast<std::size_t>(c.Width());
  above_lo_.assign(width * static_cast<std::size_t>(c.Height()), 0);
  above_threshold_.assign(above_lo_.size(), 0xFFFFFFFFu);
  above_run_starts_.assign(1, 0);
  above_runs_.clear();
  // Rows indexed by absolute x, as the layers are applied to buffer rows.
  std::vector<TColor32> lo(static_cast<std::size_t>(c.Right)), high(lo.size()), probe(lo.size()), threshold(lo.size());
  // The bisection interval of each pixel's threshold, per channel, with clip-relative columns.
  std::vector<std::uint8_t> from(width * 4), to(width * 4);
  for (int y = c.Top; y < c.Bottom; ++y) {
    std::fill(lo.begin() + c.Left, lo.end(), 0u);
    std::fill(high.begin() + c.Left, high.end(), 0xFFFFFFFFu);
    std::fill(threshold.begin() + c.Left, threshold.end(), 0xFFFFFFFFu);
    // The layers above, applied to the darkest and the brightest input.
    ApplyAbove(index, lo.data(), y, c.Left, c.Right);
    ApplyAbove(index, high.data(), y, c.Left, c.Right);
    // Runs of pixels whose layers above take at most two values per channel.
    const std::size_t first_run = above_runs_.size();
    for (int x = c.Left; x < c.Right;) {
      auto step = [&](int at) {
        for (int shift = 0; shift < 32; shift += 8) {
          const auto i = static_cast<std::size_t>(at);
          // The subtraction is unsigned: a channel where high lies below lo wraps to a large value
          // and also ends the run.
          if (((high[i] >> shift) & 0xFF) - ((lo[i] >> shift) & 0xFF) > 1) return false;
        }
        return true;
      };
      if (!step(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < c.Right && step(x)) ++x;
      above_runs_.push_back(start);
      above_runs_.push_back(x);
    }
    // Bisection for each channel that steps: T in [1, 255] is the least x with g(x) > g(0).
    for (std::size_t r = first_run; r < above_runs_.size(); r += 2) {
      const int a = above_runs_[r];
      const int b = above_runs_[r + 1];
      for (int x = a; x < b; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          const auto at = static_cast<std::size_t>(x);
          const bool steps = ((high[at] >> (8 * ch)) & 0xFF) != ((lo[at] >> (8 * ch)) & 0xFF);
          const std::size_t i = static_cast<std::size_t>(x - c.Left) * 4 + static_cast<std::size_t>(ch);
          // A stepping channel searches [1, 255]; the others get the empty interval [0, 0], which
          // later yields threshold 255.
          from[i] = steps ? 1 : 0;
          to[i] = steps ? 255 : 0;
        }
      }
      // Eight halvings shrink 255 candidates to one. All channels of a run are probed in one
      // ApplyAbove call; channels already settled just repeat their value.
      for (int round = 0; round < 8; ++round) {
        for (int x = a; x < b; ++x) {
          TColor32 p = 0;
          for (int ch = 0; ch < 4; ++ch) {
            const std::size_t i = static_cast<std::size_t>(x - c.Left) * 4 + static_cast<std::size_t>(ch);
            p |= static_cast<TColor32>((from[i] + to[i]) / 2) << (8 * ch);
          }
          probe[static_cast<std::size_t>(x)] = p;
        }
        ApplyAbove(index, probe.data(), y, a, b);
        for (int x = a; x < b; ++x) {
          for (int ch = 0; ch < 4; ++ch) {
            const std::size_t i = static_cast<std::size_t>(x - c.Left) * 4 + static_cast<std::size_t>(ch);
            if (from[i] >= to[i]) continue;
            const int middle = (from[i] + to[i]) / 2;
            const auto at = static_cast<std::size_t>(x);
            // The probe rose above g(0), so the least such input is at most middle; otherwise it
            // is above middle.
            if (((probe[at] >> (8 * ch)) & 0xFF) > ((lo[at] >> (8 * ch)) & 0xFF)) {
              to[i] = static_cast<std::uint8_t>(middle);
            } else {
              from[i] = static_cast<std::uint8_t>(middle + 1);
            }
          }
        }
      }
      // Stored as T - 1 so StepMap's strict test adds 1 from T on. E.g. a layer above blending
      // channel value 0 at weight 255 gives lo 0 and output 1 from input 128, so 127 is stored.
      for (int x = a; x < b; ++x) {
        TColor32 t = 0;
        for (int ch = 0; ch < 4; ++ch) {
          const std::size_t i = static_cast<std::size_t>(x - c.Left) * 4 + static_cast<std::size_t>(ch);
          // A channel that never steps keeps 255: no x exceeds it.
          const std::uint32_t limit = from[i] == 0 ? 255 : static_cast<std::uint32_t>(from[i]) - 1;
          t |= limit << (8 * ch);
        }
        threshold[static_cast<std::size_t>(x)] = t;
      }
    }
    const std::size_t row = static_cast<std::size_t>(y - c.Top) * width;
    std::copy(lo.begin() + c.Left, lo.end(), above_lo_.begin() + static_cast<std::ptrdiff_t>(row));
    std::copy(threshold.begin() + c.Left, threshold.end(), above_threshold_.begin() + static_cast<std::ptrdiff_t>(row));
    above_run_starts_.push_back(static_cast<int>(above_runs_.size()));
  }
  above_ready_ = true;
}

void Compositor::Incremental(TBitmap32& buffer, std::size_t index) {
  // Built on the first incremental paint after a full one and reused by the alpha steps that
  // follow.
  if (!above_ready_) BuildAbove(index);
  const LayerState& fading = states_[index];
  const TRect& c = fading.Clip;
  const RasterKernels& k = Kernels();
  // A resampled blended layer over plain background needs one kernel call per row.
  const bool fused = fading.Draws() && fading.Mode == dmBlend && !fading.Block;
  const std::uint32_t master = fading.Master > 255 ? 255 : fading.Master;
  const std::size_t width = static_cast<std::size_t>(c.Width());
  for (int y = c.Top; y < c.Bottom; ++y) {
    TColor32* row = buffer.ScanLine(y);
    if (below_is_background_ && fused) {
      // Blended straight onto the background colour: no fill, no read of the buffer.
      k.BlendPixelMasterOnColor(fading.Source(c.Left, y), background_, row + c.Left, c.Width(), master);
    } else {
      if (below_is_background_) {
        std::fill(row + c.Left, row + c.Right, background_);
      } else {
        const auto from = below_.begin() + static_cast<std::ptrdiff_t>(y - c.Top) * c.Width();
        std::copy(from, from + c.Width(), row + c.Left);
      }
      if (fading.Draws()) ApplyRange(fading, row, y, c.Left, c.Right);
    }
    // The layers above: their step where it holds, their blends elsewhere.
    const std::size_t r = static_cast<std::size_t>(y - c.Top);
    const TColor32* lo = above_lo_.data() + r * width;
    const TColor32* threshold = above_threshold_.data() + r * width;
    int x = c.Left;
    for (int i = above_run_starts_[r]; i < above_run_starts_[r + 1]; i += 2) {
      const int a = above_runs_[static_cast<std::size_t>(i)];
      const int b = above_runs_[static_cast<std::size_t>(i) + 1];
      if (x < a) ApplyAbove(index, row, y, x, a);
      // Inside a run, the layers above reduce to lo plus 1 in each channel whose input exceeds its
      // threshold.
      k.StepMap(row + a, lo + (a - c.Left), threshold + (a - c.Left), row + a, b - a);
      x = b;
    }
    // Pixels after the last run still get the layers above blended.
    if (x < c.Right) ApplyAbove(index, row, y, x, c.Right);
  }
}

}  // namespace plv::detail
