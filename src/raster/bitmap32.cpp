/*
 * Keeps a 32-bit pixel buffer allocated with calloc and notifies its listeners through OnChange
 * and OnResize. SetSize is the only place the buffer is allocated, and every load and assignment
 * passes through it. The Assign overloads wrap their copy in AssignWith, which brackets it with
 * BeginUpdate and EndUpdate and then fires one Changed; Changed stays silent while update_count_
 * is non-zero. Lock and Unlock hold each bitmap's own lock_, while one mutex shared by every
 * bitmap guards the lock counts.
 */
#include "raster/bitmap32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codecs/bitmap.h"
#include "codecs/decoders.h"
#include "codecs/graphic.h"
#include "codecs/picture.h"
#include "platform/error.h"
#include "platform/memory_stream.h"

namespace plv {

namespace {

// Guards every bitmap's lock count, as the class-wide lock of the original design does.
std::mutex& LockCountMutex() {
  // A single static shared by every bitmap, so counting on one bitmap can briefly wait on another.
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// Matches the calloc in SetSize; the buffer must never be released with delete.
void TBitmap32::FreeDeleter::operator()(TColor32* p) const { std::free(p); }

void TBitmap32::ReleasePixels() {
  bits_.reset();
  width_ = 0;
  height_ = 0;
}

bool TBitmap32::SetSize(int new_width, int new_height) {
  // Negative sizes are clamped to 0, and an unchanged size returns false with no notification.
  new_width = std::max(new_width, 0);
  new_height = std::max(new_height, 0);
  if (new_width == width_ && new_height == height_) return false;

  // The old block is freed before the new one is requested; if allocation then throws, the bitmap
  // is left empty with a 0 x 0 size.
  ReleasePixels();
  clip_rect_ = {};
  if (new_width > 0 && new_height > 0) {
    std::size_t bytes = 0;
    TColor32* pixels = nullptr;
    // Both multiplications are checked, and an overflow leaves pixels null, which reports the same
    // error as a failed allocation.
    if (!__builtin_mul_overflow(static_cast<std::size_t>(new_width), static_cast<std::size_t>(new_height), &bytes) &&
        !__builtin_mul_overflow(bytes, sizeof(TColor32), &bytes)) {
      // calloc: large blocks come zeroed from the system without a pass over them.
      pixels = static_cast<TColor32*>(std::calloc(bytes / sizeof(TColor32), sizeof(TColor32)));
    }
    if (pixels == nullptr) throw Error("Can't allocate the DIB handle");
    bits_.reset(pixels);
  }
  width_ = new_width;
  height_ = new_height;
  // A size with one dimension 0 stores no pixels, yet keeps both numbers and a matching clip
  // rectangle.
  clip_rect_ = {0, 0, width_, height_};

  Changed();
  if (OnResize) OnResize(*this);
  return true;
}

void TBitmap32::Clear(TColor32 fill_color) {
  if (Empty()) return;
  std::fill_n(bits_.get(), PixelCount(), fill_color);
  Changed();
}

void TBitmap32::ResetAlpha() {
  TColor32* p = bits_.get();
  // Sets the alpha byte to 0xFF and keeps the colour; Changed fires even for an empty bitmap.
  for (std::size_t i = 0, n = Empty() ? 0 : PixelCount(); i < n; ++i) p[i] |= 0xFF000000u;
  Changed();
}

template <typename Copy>
void TBitmap32::AssignWith(Copy&& copy) {
  BeginUpdate();
  try {
    copy();
  } catch (...) {
    EndUpdate();
    Changed();
    throw;
  }
  EndUpdate();
  Changed();
}

void TBitmap32::Assign(const TBitmap32* source) {
  AssignWith([&] {
    if (source == nullptr) {
      SetSize(0, 0);
    } else if (source != this) {
      SetSize(source->Width(), source->Height());
      // The draw settings are copied only when there are pixels to copy.
      if (!Empty()) {
        std::memcpy(bits_.get(), source->Bits(), PixelCount() * sizeof(TColor32));
        draw_mode_ = source->draw_mode_;
        master_alpha_ = source->master_alpha_;
        stretch_filter_ = source->stretch_filter_;
      }
    }
  });
}

void TBitmap32::Assign(const TGraphic& source) {
  AssignWith([&] { CopyGraphic(source); });
}

void TBitmap32::Assign(const TPicture& source) {
  AssignWith([&] {
    if (source.Graphic() == nullptr) {
      SetSize(0, 0);
    } else {
      CopyGraphic(*source.Graphic());
    }
  });
}

void TBitmap32::CopyGraphic(const TGraphic& source) {
  // A platform bitmap is copied byte for byte instead of being drawn.
  const auto* bitmap = dynamic_cast<const TBitmap*>(&source);
  if (bitmap != nullptr) {
    CopyPlatformBitmap(*bitmap);
    return;
  }
  SetSize(source.Width(), source.Height());
  if (Empty()) return;
  const TRect whole{0, 0, width_, height_};
  if (source.Class() == TGraphicClass::Icon || source.Class() == TGraphicClass::Metafile) {
    // Drawn once on white and once on red: where both drawings agree the picture covers the pixel
    // (opaque); elsewhere it let the background through (alpha 0, the white drawing's colour).
    Clear(clWhite32);
    source.Draw(Surface(), whole);
    TBitmap32 on_red;
    on_red.SetSize(width_, height_);
    on_red.Clear(0xFFFF0000u);
    source.Draw(on_red.Surface(), whole);
    TColor32* p = bits_.get();
    const TColor32* q = on_red.Bits();
    for (std::size_t i = 0, n = PixelCount(); i < n; ++i) {
      // A pixel drawn opaque is the same in both drawings and gets alpha 0xFF; an untouched pixel,
      // white in one and red in the other, gets 0x00FFFFFF.
      p[i] = ((p[i] ^ q[i]) & 0x00FFFFFFu) == 0 ? p[i] | 0xFF000000u : p[i] & 0x00FFFFFFu;
    }
  } else {
    // Drawn over the pixels present: 0 after a size change, the previous picture otherwise.
    source.Draw(Surface(), whole);
    // The drawing's alpha bytes are not relied upon; every pixel is made opaque.
    ResetAlpha();
  }
}

void TBitmap32::CopyPlatformBitmap(const TBitmap& source) {
  SetSize(source.Width(), source.Height());
  if (Empty()) return;
  std::memcpy(bits_.get(), source.Bits(), PixelCount() * sizeof(TColor32));
  // Formats other than pf32bit get opaque alpha after the copy.
  if (source.PixelFormat() != pf32bit) ResetAlpha();
  if (source.Transparent()) {
    // Pixels whose colour equals the transparent colour get alpha 0 and keep their colour bits.
    const TColor32 key = Color32FromColor(source.TransparentColor()) & 0x00FFFFFFu;
    TColor32* p = bits_.get();
    for (std::size_t i = 0, n = PixelCount(); i < n; ++i) {
      if ((p[i] & 0x00FFFFFFu) == key) p[i] &= 0x00FFFFFFu;
    }
  }
}

void TBitmap32::AssignTo(TBitmap& destination) const {
  destination.SetSize(width_, height_);
  destination.SetPixelFormat(pf32bit);
  if (!Empty()) std::memcpy(destination.Bits(), bits_.get(), PixelCount() * sizeof(TColor32));
}

void TBitmap32::LoadFromStream(TMemoryStream& stream) {
  try {
    std::size_t consumed = 0;
    const std::unique_ptr<TBitmap> bitmap = DecodeBmpBitmap(stream.Remaining(), &consumed);
    // The stream moves past the bytes the decoder consumed before the decoded bitmap is assigned.
    stream.SetPosition(stream.Position() + consumed);
    Assign(*bitmap);
  } catch (...) {
    // Fires Changed on failure too, then rethrows.
    Changed();
    throw;
  }
  Changed();
}

void TBitmap32::LoadFromFile(const std::string& file_name) {
  TPicture picture;
  picture.LoadFromFile(file_name);
  Assign(picture);
}

void TBitmap32::SetDrawMode(TDrawMode value) {
  if (draw_mode_ == value) return;
  draw_mode_ = value;
  Changed();
}

void TBitmap32::SetCombineMode(TCombineMode value) {
  // Unlike the other setters, this fires Changed even when the value is unchanged.
  combine_mode_ = value;
  Changed();
}

void TBitmap32::SetMasterAlpha(std::uint32_t value) {
  if (master_alpha_ == value) return;
  master_alpha_ = value;
  Changed();
}

void TBitmap32::SetStretchFilter(TStretchFilter value) {
  if (stretch_filter_ == value) return;
  stretch_filter_ = value;
  Changed();
}

void TBitmap32::Changed() {
  // Held back while update_count_ is non-zero.
  if (update_count_ == 0 && OnChange) OnChange(*this);
}

void TBitmap32::Lock() {
  {
    std::lock_guard<std::mutex> guard(LockCountMutex());
    // Counted before blocking on lock_, so LockCount includes threads still waiting.
    ++lock_count_;
  }
  lock_.lock();
}

void TBitmap32::Unlock() {
  // Released first, then the count drops under the shared mutex.
  lock_.unlock();
  std::lock_guard<std::mutex> guard(LockCountMutex());
  --lock_count_;
}

int TBitmap32::LockCount() const {
  std::lock_guard<std::mutex> guard(LockCountMutex());
  return lock_count_;
}

}  // namespace plv
