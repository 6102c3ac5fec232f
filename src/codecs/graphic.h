#pragma once

#include "platform/pixels.h"

namespace plv {

// The class of a decoded picture, which decides how a TBitmap32 takes its pixels over.
enum class TGraphicClass {
  Bitmap,    // a platform bitmap: pixels of 24 or 32 bits, optionally with a transparent colour
  Icon,      // a platform icon: drawn twice to find what it covers
  Metafile,  // a platform metafile: as an icon
  Other,     // any other decoded picture (JPEG, PNG, GIF, ...): drawn once over the pixels present
};

// A decoded picture. Decoders create it from a file; TBitmap32 copies it into its pixels.
class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual TGraphicClass Class() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // Paints the picture scaled to Dest onto the surface. Wherever the picture is transparent the
  // surface keeps the pixels it already had.
  virtual void Draw(const TPixelSurface& surface, const TRect& dest) const = 0;
};

}  // namespace plv
