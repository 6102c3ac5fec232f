#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/metafile/gdi_canvas.h"
#include "codecs/graphic.h"

namespace plv {

// Plays a metafile that its decoder has checked onto one tile of the destination; dest is the
// rectangle the whole picture is scaled to, in the coordinates of the destination surface.
using TMetafilePlayer = void (*)(std::span<const std::uint8_t> file, const TRect& dest, const TCanvasTarget& tile);

// A decoded WMF or EMF: its bytes, its size, and the player that draws it.
class TMetafileGraphic final : public TGraphic {
 public:
  TMetafileGraphic(std::vector<std::uint8_t> bytes, int width, int height, TMetafilePlayer player)
      : bytes_(std::move(bytes)), width_(width), height_(height), player_(player) {}

  TGraphicClass Class() const override { return TGraphicClass::Metafile; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // Plays the records onto the part of the surface that dest covers. Pixels the records do not
  // paint keep their values exactly. Large destinations are drawn in tiles, each a separate
  // playback, so the memory used stays small whatever the size.
  void Draw(const TPixelSurface& surface, const TRect& dest) const override;

 private:
  std::vector<std::uint8_t> bytes_;
  int width_;
  int height_;
  TMetafilePlayer player_;
};

// The side of the square tiles a destination is drawn in.
constexpr int kMetafileTileSize = 2048;

// Rounds a * b / c to the nearest integer, halves away from zero (saturating at the int64
// range), as the size rules of both formats convert units; c must not be 0.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

}  // namespace plv
