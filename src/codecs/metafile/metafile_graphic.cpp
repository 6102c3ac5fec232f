/*
 * Draws a decoded metafile by splitting the destination into square tiles and playing the whole
 * file once per tile. Each playback goes into a cairo surface over a premultiplied copy of that
 * tile's pixels, and only changed pixels are written back. Also provides the rounded integer unit
 * conversion the size rules use.
 */
#include "codecs/metafile/metafile_graphic.h"

#include <algorithm>

#include "codecs/metafile/cairo_handles.h"
#include "codecs/metafile/premultiplied.h"

namespace plv {

// The product is formed in 128 bits so it cannot overflow. Rounding works on magnitudes and the
// sign is applied last, so MulDiv(-3, 1, 2) gives magnitude (3 + 1) / 2 = 2 and returns -2.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  const __int128 product = static_cast<__int128>(a) * b;
  const __int128 divisor = c < 0 ? -static_cast<__int128>(c) : c;
  const bool negative = (product < 0) != (c < 0);
  const __int128 magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  const __int128 limit = INT64_MAX;
  const __int128 clamped = magnitude > limit ? limit : magnitude;
  return static_cast<std::int64_t>(negative ? -clamped : clamped);
}

void TMetafileGraphic::Draw(const TPixelSurface& surface, const TRect& dest) const {
  if (!surface.Bits || Empty() || dest.IsEmpty()) return;
  // Only the part of dest that lies on the surface is tiled, but the player still receives the
  // full dest, so every tile scales the picture the same way.
  const TRect area = Intersect(dest, {0, 0, surface.Width, surface.Height});
  if (area.IsEmpty()) return;
  std::vector<std::uint32_t> tile;
  for (int top = area.Top; top < area.Bottom; top += kMetafileTileSize) {
    for (int left = area.Left; left < area.Right; left += kMetafileTileSize) {
      const int w = std::min(kMetafileTileSize, area.Right - left), h = std::min(kMetafileTileSize, area.Bottom - top);
      // The tile starts as the surface's own pixels, premultiplied as cairo wants them; after
      // the playback only pixels whose value changed are written back, so untouched pixels
      // keep their exact values.
      tile.resize(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        const TColor32* row = surface.Row(top + y) + left;
        for (int x = 0; x < w; ++x) tile[static_cast<std::size_t>(y) * w + x] = Premultiply(row[x]);
      }
      {
        const TCairoSurface cs(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(tile.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4));
        // If cairo cannot wrap the buffer, the tile is not played and the pixels written back
        // equal the originals.
        if (cairo_surface_status(cs.get()) == CAIRO_STATUS_SUCCESS) {
          player_(bytes_, dest, TCanvasTarget{cs.get(), w, h, left, top});
          cairo_surface_flush(cs.get());
        }
      }
      for (int y = 0; y < h; ++y) {
        TColor32* row = surface.Row(top + y) + left;
        for (int x = 0; x < w; ++x) {
          const std::uint32_t drawn = tile[static_cast<std::size_t>(y) * w + x];
          if (drawn != Premultiply(row[x])) row[x] = Unpremultiply(drawn);
        }
      }
    }
  }
}

}  // namespace plv
