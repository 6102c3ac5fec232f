/*
 * Checks TBitmap32 through its public calls. It covers how SetSize treats negative, unchanged and
 * oversized sizes, and when OnChange and OnResize fire. It checks what Assign takes from another
 * TBitmap32, a TBitmap or a TGraphic, and how stream and file loading behave on success and on
 * failure. Notifications hooks both events before the calls under test, so its counters hold only
 * what those calls send. BmpStream builds small BMP byte streams in memory for the loading tests.
 */
#include "raster/bitmap32.h"

#include <gtest/gtest.h>

#include "codecs/bitmap.h"
#include "codecs/picture.h"
#include "platform/error.h"
#include "platform/memory_stream.h"

namespace plv {
namespace {

// Counts the notifications a bitmap sends.
struct Notifications {
  int changes = 0;
  int resizes = 0;
  // Replaces any handlers already on the bitmap. The lambdas capture this, so the Notifications
  // object must outlive every call that can notify.
  explicit Notifications(TBitmap32& b) {
    b.OnChange = [this](TBitmap32&) { ++changes; };
    b.OnResize = [this](TBitmap32&) { ++resizes; };
  }
};

TEST(Bitmap32, NegativeSizeCountsAsZeroAndLeavesTheBitmapEmpty) {
  TBitmap32 b;
  // A negative width is stored as 0 while the height 10 is kept. SetSize still reports a change.
  // With no pixels the bitmap counts as empty and hands out a null pixel pointer.
  EXPECT_TRUE(b.SetSize(-5, 10));
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 10);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Bits(), nullptr);
}

TEST(Bitmap32, SameSizeKeepsPixelsAndSendsNothing) {
  TBitmap32 b;
  b.SetSize(2, 2);
  b.Clear(0x12345678);
  // Attached after Clear, so the counters start from the settled 2x2 state.
  Notifications n(b);
  // An unchanged size reports false, keeps the pixels and sends no change.
  EXPECT_FALSE(b.SetSize(2, 2));
  EXPECT_EQ(b.Pixel(1, 1), 0x12345678u);
  EXPECT_EQ(n.changes, 0);
  // Growing to 3x2 sends one change and one resize. The new column reads 0, not the cleared
  // colour, and the clip rectangle becomes the whole new area.
  EXPECT_TRUE(b.SetSize(3, 2));
  EXPECT_EQ(b.Pixel(2, 1), 0u);
  EXPECT_EQ(n.changes, 1);
  EXPECT_EQ(n.resizes, 1);
  EXPECT_EQ(b.ClipRect(), (TRect{0, 0, 3, 2}));
}

TEST(Bitmap32, SizesThatDoNotFitInMemoryAreRefusedAndLeaveItEmpty) {
  TBitmap32 b;
  b.SetSize(4, 4);
  EXPECT_THROW(
      {
        try {
          // A pixel count this large cannot be allocated. The Error carries the allocation
          // message, and the bitmap ends up empty with both dimensions 0 rather than keeping its
          // earlier 4x4.
          b.SetSize(2147483647, 2147483647);
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "Can't allocate the DIB handle");
          // Rethrown so that EXPECT_THROW still sees the Error type after the message check.
          throw;
        }
      },
      Error);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST(Bitmap32, ClearNotifiesOnlyWhenThereArePixels) {
  TBitmap32 b;
  Notifications n(b);
  b.Clear();
  EXPECT_EQ(n.changes, 0);
  b.SetSize(2, 2);
  // Two changes so far: one from SetSize and one from Clear. Clear with no argument fills with
  // opaque black, 0xFF000000.
  b.Clear();
  EXPECT_EQ(n.changes, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Bits()[i], 0xFF000000u);
  // ResetAlpha, Delete and ResetAlpha on the empty bitmap add one change each, 2 + 3 = 5. Unlike
  // Clear, ResetAlpha notifies even when there are no pixels.
  b.ResetAlpha();
  b.Delete();
  b.ResetAlpha();  // also on an empty bitmap
  EXPECT_EQ(n.changes, 5);
}

TEST(Bitmap32, SettersNotifyOnlyOnChangeButCombineModeAlways) {
  TBitmap32 b;
  Notifications n(b);
  // These three calls match the values a new bitmap already has, so none of them sends a change.
  b.SetMasterAlpha(255);
  b.SetDrawMode(dmOpaque);
  b.SetStretchFilter(sfNearest);
  EXPECT_EQ(n.changes, 0);
  b.SetMasterAlpha(200);
  b.SetDrawMode(dmBlend);
  b.SetStretchFilter(sfLinear);
  EXPECT_EQ(n.changes, 3);
  // SetCombineMode notifies on every call, whatever the value.
  b.SetCombineMode(cmBlend);
  EXPECT_EQ(n.changes, 4);
  b.BeginUpdate();
  b.SetMasterAlpha(10);
  b.EndUpdate();
  // The change made inside BeginUpdate/EndUpdate is never reported, not even when the update ends.
  EXPECT_EQ(n.changes, 4);  // EndUpdate does not notify
}

TEST(Bitmap32, AssignFromABitmap32) {
  TBitmap32 source;
  source.SetSize(2, 1);
  source.Pixel(0, 0) = 0x12345678;
  source.Pixel(1, 0) = 0x00ABCDEF;
  source.SetMasterAlpha(200);
  source.SetStretchFilter(sfLinear);
  source.SetCombineMode(cmMerge);
  TBitmap32 b;
  Notifications n(b);
  // One change. Size, pixels, master alpha and stretch filter are copied. The combine mode is not
  // copied: it stays cmBlend although the source has cmMerge.
  b.Assign(&source);
  EXPECT_EQ(n.changes, 1);
  EXPECT_EQ(b.Pixel(0, 0), 0x12345678u);
  EXPECT_EQ(b.Pixel(1, 0), 0x00ABCDEFu);
  EXPECT_EQ(b.MasterAlpha(), 200u);
  EXPECT_EQ(b.StretchFilter(), sfLinear);
  EXPECT_EQ(b.CombineMode(), cmBlend);

  // An empty source leaves the destination empty with its own draw mode.
  TBitmap32 empty;
  empty.SetDrawMode(dmBlend);
  b.Assign(&empty);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.DrawMode(), dmOpaque);
  b.SetSize(1, 1);
  // A null source pointer empties the bitmap as well.
  b.Assign(static_cast<const TBitmap32*>(nullptr));
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32, AssignFromAPlatformBitmap) {
  TBitmap source;
  source.SetSize(3, 1);
  source.ScanLine(0)[0] = 0x00102030;
  source.ScanLine(0)[1] = 0x00FF8000;  // the transparent colour below
  source.ScanLine(0)[2] = 0x00000000;
  TBitmap32 b;
  // Every 24-bit pixel gets alpha 255, so the black pixel 0 reads 0xFF000000.
  b.Assign(source);  // 24 bits: opaque
  EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(b.Pixel(2, 0), 0xFF000000u);

  source.SetPixelFormat(pf32bit);
  source.ScanLine(0)[0] = 0x80102030;
  // The 32-bit source's fourth byte is kept as alpha, so pixel 2, still 0, stays fully
  // transparent.
  b.Assign(source);  // 32 bits: the fourth byte is alpha
  EXPECT_EQ(b.Pixel(0, 0), 0x80102030u);
  EXPECT_EQ(b.Pixel(2, 0), 0x00000000u);

  source.SetPixelFormat(pf24bit);
  source.SetTransparent(true);
  source.SetTransparentColor(0x000080FF);  // red 255, green 128, blue 0
  // Pixels equal to the transparent colour, converted as Color32FromColor does, keep their RGB but
  // get alpha 0. All other pixels stay opaque.
  b.Assign(source);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(b.Pixel(1, 0), 0x00FF8000u);  // colour kept, alpha 0

  TBitmap back;
  // AssignTo gives a 32-bit TBitmap that carries the alpha, so the transparent pixel comes back as
  // 0x00FF8000.
  b.AssignTo(back);
  EXPECT_EQ(back.PixelFormat(), pf32bit);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.ScanLine(0)[1], 0x00FF8000u);
}

// A picture that paints a red square in the left half of what it is drawn on and leaves the rest
// as it was.
class THalfPicture : public TGraphic {
 public:
  // The kind is only reported back by Class, so one drawing can pose as an icon, a metafile or
  // another graphic.
  explicit THalfPicture(TGraphicClass kind) : kind_(kind) {}
  TGraphicClass Class() const override { return kind_; }
  int Width() const override { return 4; }
  int Height() const override { return 2; }
  // Writes 0x00FF0000, which has alpha 0, into the left half of dest's columns. For the 4-wide
  // size that is columns Left and Left + 1 on every row.
  void Draw(const TPixelSurface& surface, const TRect& dest) const override {
    for (int y = dest.Top; y < dest.Bottom; ++y) {
      for (int x = dest.Left; x < dest.Left + dest.Width() / 2; ++x) surface.Row(y)[x] = 0x00FF0000;
    }
  }

 private:
  TGraphicClass kind_;
};

TEST(Bitmap32, IconsAndMetafilesCoverOnlyWhatTheyDraw) {
  for (TGraphicClass kind : {TGraphicClass::Icon, TGraphicClass::Metafile}) {
    TBitmap32 b;
    Notifications n(b);
    // Assign sends one change. Pixel (1,1) lies in the drawn half and reads opaque red although
    // Draw wrote alpha 0. Pixel (2,1) was never drawn and reads white with alpha 0.
    b.Assign(THalfPicture(kind));
    EXPECT_EQ(n.changes, 1);
    EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);  // covered: opaque
    EXPECT_EQ(b.Pixel(2, 1), 0x00FFFFFFu);  // uncovered: white, alpha 0
  }
}

TEST(Bitmap32, OtherPicturesAreDrawnOverThePixelsPresent) {
  TBitmap32 b;
  // In a fresh 4x2 bitmap the drawn column 0 reads opaque red and the undrawn column 3 reads
  // opaque black.
  b.Assign(THalfPicture(TGraphicClass::Other));
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(3, 0), 0xFF000000u);  // undrawn in a new bitmap: opaque black
  b.Clear(0x0000FF00);
  b.Assign(THalfPicture(TGraphicClass::Other));  // same size: the old colours stay, made opaque
  EXPECT_EQ(b.Pixel(3, 0), 0xFF00FF00u);
}

TEST(Bitmap32, PictureHolderWithoutPictureEmpties) {
  TBitmap32 b;
  b.SetSize(2, 2);
  Notifications n(b);
  // A TPicture holding no graphic empties the bitmap and sends exactly one change.
  b.Assign(TPicture());
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(n.changes, 1);
}

// A BMP stream: file header, 40-byte info header, bottom-up rows.
TMemoryStream BmpStream(int bits, std::vector<std::uint8_t> rows, int width = 1, int height = 1) {
  // Bytes 0-13 are the file header, with the pixel-data offset 54 at byte 10. The info header
  // begins with its size 40, then width and height each as one low byte (so both must stay under
  // 256), 1 plane, and the bit count. The resize pads the rest of the 54 header bytes with zeros.
  std::vector<std::uint8_t> d = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                 static_cast<std::uint8_t>(width), 0, 0, 0, static_cast<std::uint8_t>(height), 0, 0, 0,
                                 1, 0, static_cast<std::uint8_t>(bits), 0};
  d.resize(54, 0);
  d.insert(d.end(), rows.begin(), rows.end());
  // Four bytes after the image let the test see where loading stops reading.
  d.insert(d.end(), {'t', 'a', 'i', 'l'});
  return TMemoryStream(d);
}

TEST(Bitmap32, LoadFromStreamNotifiesTwiceAndKeepsTheBitmapOnFailure) {
  TBitmap32 b;
  Notifications n(b);
  // One 24-bit pixel stored as blue 0x30, green 0x20, red 0x10, then one pad byte to fill the row
  // to 4 bytes. It loads as opaque 0xFF102030.
  TMemoryStream s24 = BmpStream(24, {0x30, 0x20, 0x10, 0});
  b.LoadFromStream(s24);
  EXPECT_EQ(n.changes, 2);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u);
  // Two changes per load. The stream position is left at the end of the pixel data, before the 4
  // tail bytes.
  EXPECT_EQ(s24.Position(), s24.Size() - 4);  // just past the image

  TMemoryStream s32 = BmpStream(32, {0x30, 0x20, 0x10, 0x00, 0x33, 0x22, 0x11, 0x00}, 2, 1);
  b.LoadFromStream(s32);
  // In 32-bit rows the fourth byte of each pixel becomes its alpha, here 0 for both pixels.
  EXPECT_EQ(b.Pixel(0, 0), 0x00102030u);  // fourth byte 0: fully transparent
  EXPECT_EQ(b.Pixel(1, 0), 0x00112233u);

  n.changes = 0;
  // 'BM' followed by three bytes is too short for a header. Loading throws and sends one change,
  // but the previous 2x1 content survives.
  TMemoryStream bad(std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
  EXPECT_THROW(b.LoadFromStream(bad), Error);
  EXPECT_EQ(n.changes, 1);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(1, 0), 0x00112233u);
}

TEST(Bitmap32, LoadFromFileFailureKeepsTheBitmapAndSendsNothing) {
  TBitmap32 b;
  b.SetSize(1, 1);
  b.Clear(0x11223344);
  Notifications n(b);
  EXPECT_THROW(b.LoadFromFile("/nonexistent/picture.png"), Error);
  // A missing path and an unknown extension both throw before the bitmap is touched: no
  // notification, and the pixel keeps its colour.
  EXPECT_THROW(b.LoadFromFile("picture.txt"), Error);
  EXPECT_EQ(n.changes, 0);
  EXPECT_EQ(b.Pixel(0, 0), 0x11223344u);
}

TEST(Bitmap32, Color32FromColor) {
  EXPECT_EQ(Color32FromColor(0x00000000), 0xFF000000u);
  // The lowest byte (red) moves to bits 16-23, the third byte (blue) moves to the lowest byte, and
  // alpha becomes 255: 0x000080FF turns into 0xFFFF8000.
  EXPECT_EQ(Color32FromColor(0x000080FF), 0xFFFF8000u);
}

}  // namespace
}  // namespace plv
