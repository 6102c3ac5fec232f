#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "codecs/color32.h"
#include "platform/pixels.h"

namespace plv {

class TGraphic;
class TPicture;
class TBitmap;
class TMemoryStream;

enum TDrawMode : std::uint8_t { dmOpaque, dmBlend, dmCustom };
enum TCombineMode : std::uint8_t { cmBlend, cmMerge };
enum TStretchFilter : std::uint8_t { sfNearest, sfDraft, sfLinear, sfCosine, sfSpline, sfLanczos, sfMitchell };

// The one raster type: Width x Height pixels of TColor32, top row first, no row padding. The pixel
// block stands in for the platform surface; it exists exactly when Width > 0 and Height > 0 and
// new pixels are 0.
class TBitmap32 {
 public:
  using Notification = std::function<void(TBitmap32&)>;

  TBitmap32() = default;
  ~TBitmap32() = default;
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TColor32* Bits() { return bits_.get(); }
  const TColor32* Bits() const { return bits_.get(); }
  TColor32* ScanLine(int y) { return bits_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
  const TColor32* ScanLine(int y) const { return bits_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
  TColor32& Pixel(int x, int y) { return ScanLine(y)[x]; }
  TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  TPixelSurface Surface() { return {bits_.get(), width_, height_}; }
  const TRect& ClipRect() const { return clip_rect_; }

  // Resizes; the pixels are never kept across a size change (all 0 afterwards). Returns false when
  // the size is unchanged. Raises "Can't allocate the DIB handle" and leaves the bitmap empty when
  // the memory cannot be had or the pixel count would not fit in memory.
  bool SetSize(int new_width, int new_height);
  void Delete() { SetSize(0, 0); }
  bool Empty() const { return !bits_ || width_ == 0 || height_ == 0; }

  void Clear() { Clear(clBlack32); }
  void Clear(TColor32 fill_color);
  void ResetAlpha();

  // Copies pixels, DrawMode, MasterAlpha and StretchFilter from another bitmap; nullptr empties.
  void Assign(const TBitmap32* source);
  // Copies a decoded picture by its class:
  // - a platform bitmap: its pixels; alpha 255 unless it has 32 bits (then its fourth byte), and
  //   alpha 0 where the colour equals the transparent colour of a bitmap marked transparent;
  // - an icon or a metafile: what it covers opaque, the rest white with alpha 0;
  // - any other picture: drawn over the pixels present (0 after a size change), then opaque.
  // Notifies once, also when it fails.
  void Assign(const TGraphic& source);
  // As above for the holder's picture; a holder without one empties the bitmap.
  void Assign(const TPicture& source);
  // Hands the pixels to a 32-bit platform bitmap of the same size.
  void AssignTo(TBitmap& destination) const;

  // Reads one BMP image from the stream's position and moves the position past it. Notifies
  // twice (the copy's notification and its own); a failure notifies once, raises and leaves the
  // bitmap as it was.
  void LoadFromStream(TMemoryStream& stream);
  // Decodes a picture file through the format registry, chosen by its extension, and copies it as
  // Assign does. A failure raises and leaves the bitmap as it was, without notification.
  void LoadFromFile(const std::string& file_name);

  // Draws the whole bitmap onto destination scaled to dest_rect, with this bitmap's filter, mode
  // and master alpha; notifies the destination once.
  void DrawTo(TBitmap32& destination, const TRect& dest_rect) const;

  TDrawMode DrawMode() const { return draw_mode_; }
  TCombineMode CombineMode() const { return combine_mode_; }
  std::uint32_t MasterAlpha() const { return master_alpha_; }
  TStretchFilter StretchFilter() const { return stretch_filter_; }
  void SetDrawMode(TDrawMode value);
  void SetCombineMode(TCombineMode value);  // always notifies
  void SetMasterAlpha(std::uint32_t value);
  void SetStretchFilter(TStretchFilter value);

  // While the update count is above 0 Changed notifies nobody. EndUpdate does not notify.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() { --update_count_; }
  int UpdateCount() const { return update_count_; }
  void Changed();

  Notification OnChange;
  Notification OnResize;

  // A re-entrant lock with a count kept under one process-wide lock.
  void Lock();
  void Unlock();
  int LockCount() const;

 private:
  struct FreeDeleter {
    void operator()(TColor32* p) const;
  };

  void ReleasePixels();
  // Assign's frame: the copy runs inside BeginUpdate/EndUpdate and Changed follows once, also
  // when the copy fails.
  template <typename Copy>
  void AssignWith(Copy&& copy);
  void CopyGraphic(const TGraphic& source);
  void CopyPlatformBitmap(const TBitmap& source);

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<TColor32, FreeDeleter> bits_;
  TRect clip_rect_;
  TDrawMode draw_mode_ = dmOpaque;
  TCombineMode combine_mode_ = cmBlend;
  std::uint32_t master_alpha_ = 255;
  TStretchFilter stretch_filter_ = sfNearest;
  int update_count_ = 0;
  std::recursive_mutex lock_;
  int lock_count_ = 0;
};

}  // namespace plv
