#include "raster/bitmap32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/error.h"

namespace plv {

namespace {

// Guards every bitmap's lock count, as the class-wide lock of the original design does.
std::mutex& LockCountMutex() {
  static std::mutex mutex;
  return mutex;
}

// The classic default system colours, for the few platform colour values that name one.
TColor SystemColor(int index) {
  switch (index) {
    case 5:  // window
      return 0x00FFFFFF;
    case 8:  // window text
    case 18:  // button text
      return 0x00000000;
    case 15:  // button face
      return 0x00F0F0F0;
    case 16:  // button shadow
      return 0x00A0A0A0;
    case 13:  // highlight
      return 0x00D77800;
    case 14:  // highlight text
      return 0x00FFFFFF;
    default:
      return 0x00000000;
  }
}

}  // namespace

TColor32 Color32FromColor(TColor color) {
  if (color < 0) color = SystemColor(color & 0xFF);
  const auto c = static_cast<std::uint32_t>(color);
  const std::uint32_t red = c & 0xFF;
  const std::uint32_t green = (c >> 8) & 0xFF;
  const std::uint32_t blue = (c >> 16) & 0xFF;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

void TBitmap32::FreeDeleter::operator()(TColor32* p) const { std::free(p); }

void TBitmap32::ReleasePixels() {
  bits_.reset();
  width_ = 0;
  height_ = 0;
}

bool TBitmap32::SetSize(int new_width, int new_height) {
  new_width = std::max(new_width, 0);
  new_height = std::max(new_height, 0);
  if (new_width == width_ && new_height == height_) return false;

  ReleasePixels();
  clip_rect_ = {};
  if (new_width > 0 && new_height > 0) {
    std::size_t bytes = 0;
    TColor32* pixels = nullptr;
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
  for (std::size_t i = 0, n = Empty() ? 0 : PixelCount(); i < n; ++i) p[i] |= 0xFF000000u;
  Changed();
}

void TBitmap32::Assign(const TBitmap32* source) {
  BeginUpdate();
  try {
    if (source == nullptr) {
      SetSize(0, 0);
    } else if (source != this) {
      SetSize(source->Width(), source->Height());
      if (!Empty()) {
        std::memcpy(bits_.get(), source->Bits(), PixelCount() * sizeof(TColor32));
        draw_mode_ = source->draw_mode_;
        master_alpha_ = source->master_alpha_;
        stretch_filter_ = source->stretch_filter_;
      }
    }
  } catch (...) {
    EndUpdate();
    Changed();
    throw;
  }
  EndUpdate();
  Changed();
}

void TBitmap32::SetDrawMode(TDrawMode value) {
  if (draw_mode_ == value) return;
  draw_mode_ = value;
  Changed();
}

void TBitmap32::SetCombineMode(TCombineMode value) {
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
  if (update_count_ == 0 && OnChange) OnChange(*this);
}

void TBitmap32::Lock() {
  {
    std::lock_guard<std::mutex> guard(LockCountMutex());
    ++lock_count_;
  }
  lock_.lock();
}

void TBitmap32::Unlock() {
  lock_.unlock();
  std::lock_guard<std::mutex> guard(LockCountMutex());
  --lock_count_;
}

int TBitmap32::LockCount() const {
  std::lock_guard<std::mutex> guard(LockCountMutex());
  return lock_count_;
}

}  // namespace plv
