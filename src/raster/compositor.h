#pragma once

// The layered view's composition of bitmap layers over its background colour. It gives the bits
// that clearing the buffer and painting each visible layer in order give, and keeps work between
// paints where that cannot change them:
// - a layer's resampled pixels, while its bitmap (by content version), size, filter, draw mode and
//   the size of its rounded rectangle stay the same: a sample depends only on the pixel's place
//   inside that rectangle, so a layer moved by whole pixels (a picture dragged) keeps the samples
//   it had and resamples only the parts newly inside the view;
// - for the layer whose master alpha changes (a fade), what lies below it, so that a change of
//   its master alpha re-blends only its rectangle: below, the layer, then the layers above;
// - runs of each kept layer's pixels whose blend weight is not 0, so that transparent parts of
//   the layers above are skipped.
// Private to the raster library.

#include <cstdint>
#include <vector>

#include "platform/pixels.h"
#include "raster/bitmap32.h"
#include "raster/layers.h"

namespace plv::detail {

class Compositor {
 public:
  // Paints the visible layers of `layers` (all of them TBitmapLayers) over `background` into the
  // area of buffer; `damage` tells what changed since the previous call.
  void Paint(TBitmap32& buffer, const TRect& area, TColor32 background, const TLayerCollection& layers,
             const TLayerDamage& damage);
  // Drops everything kept: the buffer was reallocated or painted by other means.
  void Forget();

  // How the paints went: everything composed, only a fading layer's rectangle, or nothing to do;
  // and how often a moved layer kept its samples.
  struct Counts {
    std::uint64_t Full = 0;
    std::uint64_t Partial = 0;
    std::uint64_t Unchanged = 0;
    std::uint64_t SamplesMoved = 0;
  };
  const Counts& PaintCounts() const { return counts_; }

 private:
  struct LayerState {
    const TBitmapLayer* Layer = nullptr;
    // What the kept pixels were made from.
    std::uint64_t Version = 0;
    int SourceWidth = 0;
    int SourceHeight = 0;
    TStretchFilter Filter = sfNearest;
    TDrawMode Mode = dmOpaque;
    TRect Dest;
    TRect Clip;  // Dest inside the painted area
    bool Block = false;  // drawn 1:1 from the bitmap's own pixels
    bool Drawable = false;  // has pixels to draw in the area, whatever its master alpha
    std::uint32_t Master = 255;
    std::vector<TColor32> Resampled;  // the samples of Sampled, when not a block
    TRect Sampled;  // the part of Dest that Resampled holds, relative to Dest's top-left; covers Clip
    bool Reused = false;  // kept from an earlier paint
    // Runs [x0, x1) per row of Clip where the weight is not 0 at master alpha RunsMaster.
    std::uint32_t RunsMaster = kNoRuns;
    std::vector<int> RunStarts;  // index into Runs of each row, and one past the last
    std::vector<int> Runs;

    static constexpr std::uint32_t kNoRuns = 0xFFFFFFFFu;

    bool Draws() const { return Drawable && !(Mode == dmBlend && Master == 0); }
    // Whether the kept pixels were made from layer's bitmap as it is now (content, size, filter
    // and draw mode); where they are drawn is checked apart.
    bool MadeFrom(const TBitmapLayer& layer) const;
    const TColor32* Source(int x, int y) const;
  };

  void Full(TBitmap32& buffer, const TLayerCollection& layers);
  void Incremental(TBitmap32& buffer, std::size_t index);
  void BuildAbove(std::size_t index);
  void ApplyAbove(std::size_t index, TColor32* row, int y, int x0, int x1) const;
  void Prepare(LayerState& state, const TBitmapLayer& layer);
  // Makes state.Resampled hold Clip, keeping the samples it has when `keep`.
  void Sample(LayerState& state, const TBitmap32& bitmap, bool keep);
  void BuildRuns(LayerState& state);
  void Apply(const LayerState& state, TColor32* row, int y, int x0, int x1) const;
  void ApplyRange(const LayerState& state, TColor32* row, int y, int x0, int x1) const;

  Counts counts_;
  bool valid_ = false;
  TColor32* buffer_bits_ = nullptr;
  int buffer_width_ = 0;
  int buffer_height_ = 0;
  TRect area_;
  TColor32 background_ = 0;
  std::uint64_t structure_version_ = 0;
  std::vector<LayerState> states_;

  // The fading layer and what lies below it (Clip-sized), unless that is the background alone.
  const TCustomLayer* fading_ = nullptr;
  bool below_ready_ = false;
  bool below_is_background_ = false;
  std::vector<TColor32> below_;

  // The step maps of the layers above the fading one, over its Clip, and the runs of each row
  // where they hold (elsewhere the layers above are blended one by one).
  bool above_ready_ = false;
  std::vector<TColor32> above_lo_;
  std::vector<TColor32> above_threshold_;  // per channel T - 1: the step adds 1 where x > it
  std::vector<int> above_run_starts_;
  std::vector<int> above_runs_;
};

}  // namespace plv::detail
