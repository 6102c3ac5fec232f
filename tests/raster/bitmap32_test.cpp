#include "raster/bitmap32.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace plv {
namespace {

// Counts the notifications a bitmap sends.
struct Notifications {
  int changes = 0;
  int resizes = 0;
  explicit Notifications(TBitmap32& b) {
    b.OnChange = [this](TBitmap32&) { ++changes; };
    b.OnResize = [this](TBitmap32&) { ++resizes; };
  }
};

TEST(Bitmap32, NegativeSizeCountsAsZeroAndLeavesTheBitmapEmpty) {
  TBitmap32 b;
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
  Notifications n(b);
  EXPECT_FALSE(b.SetSize(2, 2));
  EXPECT_EQ(b.Pixel(1, 1), 0x12345678u);
  EXPECT_EQ(n.changes, 0);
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
          b.SetSize(2147483647, 2147483647);
        } catch (const Error& e) {
          EXPECT_STREQ(e.what(), "Can't allocate the DIB handle");
          throw;
        }
      },
      Error);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

}  // namespace
}  // namespace plv
