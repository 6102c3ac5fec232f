#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/frame_offsets.h"
#include "window/window_region.h"

namespace plv {

class TBitmap;
class TImage32;

// The layers of a frame above the picture, bottom to top, each with its master alpha. Each
// layer's colour is the entry NAME.bmp and its alpha the intensity of the entry NAMEt.bmp.
struct TFrameLayerSpec {
  const char* EntryBase;
  std::uint32_t MasterAlpha;
};
inline constexpr TFrameLayerSpec kFrameLayers[] = {{"Sh", 255}, {"Gs", 200}, {"Fr", 255}};

// What a frame load asks of the window that shows the view. The main window gives itself the
// shape and size; a tool without a display only sizes the view.
class TFrameHost {
 public:
  virtual ~TFrameHost() = default;
  // The window's shape in window pixels; the window owns the region from then on.
  virtual void SetWindowRegion(TRegion region) = 0;
  // The window's client area size. The view fills the client area: when this returns, the view
  // has this size.
  virtual void SetClientSize(int width, int height) = 0;
};

// The main window's view as it shows a frame: a black background and no background bitmap of
// its own (that one would be centred at scale 1 and drawn with linear filtering).
void SetUpFrameView(TImage32& view);

// Appends one bitmap layer on top of the view's layers. With an EntryBase, the layer's colour
// comes from the archive's entry EntryBase + ".bmp" and its alpha from the intensity of the mask
// EntryBase + "t.bmp" (the layer takes the mask's size; without a mask it is empty); a missing
// colour entry leaves the layer empty. Every layer is drawn blended with linear filtering at the
// rectangle (FrameOffsetX, FrameOffsetY - 1, view width, view height + 1): one row beyond the top
// and the bottom edge. A damaged entry raises its decoding error.
void Wag(TImage32& view, const std::string& ArchiveFile, const std::string& EntryBase, std::uint32_t Alpha);

// The part of a frame load that follows unscrambling, in this order: OutlineBitmap is replaced by
// a new bitmap that receives the entry "Fo.bmp" (it stays empty without one); the host gets the
// region BitmapToRegion makes of it and the outline's size (plus the frame offsets); every layer
// of the view is freed; then the picture layer (empty, master alpha PictureStartAlpha, which
// becomes 255 once it is made) and the frame layers are built. Errors of the entries are raised
// as they come; what was done before stays.
void AssembleFrame(const std::string& ArchiveFile, TImage32& view, TFrameHost& host,
                   std::unique_ptr<TBitmap>& OutlineBitmap, std::uint32_t& PictureStartAlpha);

}  // namespace plv
