// The layered view: composition, rounding of layer rectangles, buffer sizing, the background
// bitmap's placement, change propagation and the pointer rules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "raster/image32.h"
#include "raster/tier_guard.h"

namespace plv {
namespace {

// The buffer as the owner is shown it: the view's area only.
std::vector<TColor32> Shown(TImage32& view) {
  std::vector<TColor32> pixels;
  // The buffer can be larger than the view (see the buffer slack test), so only the pixels inside
  // area are collected, row by row. The result has the same row-major layout as PaintedPlainly's.
  view.Paint([&](const TBitmap32& buffer, const TRect& area) {
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) pixels.push_back(buffer.Pixel(x, y));
  });
  return pixels;
}

// The same view painted the plain way: clear, then every visible layer's own Paint.
std::vector<TColor32> PaintedPlainly(TImage32& view) {
  // Reference composition: a buffer exactly the view's size, cleared to the view colour and then
  // painted by each visible layer in index order. The random test requires Shown to match it bit
  // for bit.
  TBitmap32 buffer;
  buffer.SetSize(view.Width(), view.Height());
  buffer.Clear(Color32FromColor(view.Color()));
  for (int i = 0; i < view.Layers().Count(); ++i) {
    if (view.Layers().Items(i).Visible()) view.Layers().Items(i).Paint(buffer);
  }
  return {buffer.Bits(), buffer.Bits() + buffer.PixelCount()};
}

// The layer's location can differ from w x h, in which case the bitmap is stretched with the
// linear filter and blended. The reference returned is to the layer the collection owns.
TBitmapLayer& AddLayer(TImage32& view, int w, int h, TColor32 fill, TFloatRect location) {
  TBitmapLayer& layer = view.Layers().Add<TBitmapLayer>();
  layer.Bitmap().SetSize(w, h);
  layer.Bitmap().Clear(fill);
  layer.Bitmap().SetDrawMode(dmBlend);
  layer.Bitmap().SetStretchFilter(sfLinear);
  layer.SetLocation(location);
  return layer;
}

TEST(Image32, WithoutBitmapAndLayersTheViewShowsTheBackgroundColour) {
  TImage32 view;
  view.SetSize(30, 20);
  // A new view shows opaque black. SetColor(0x000080FF) shows 0xFFFF8000, the same conversion
  // Color32FromColor makes.
  for (TColor32 p : Shown(view)) ASSERT_EQ(p, 0xFF000000u);
  view.SetColor(0x000080FF);
  for (TColor32 p : Shown(view)) ASSERT_EQ(p, 0xFFFF8000u);
}

TEST(Image32, LayersAreComposedInIndexOrder) {
  TImage32 view;
  view.SetSize(20, 20);
  AddLayer(view, 10, 10, 0xFF00FF00, {0, 0, 10, 10});
  AddLayer(view, 10, 10, 0xFFFF0000, {5, 5, 15, 15});
  const auto shown = Shown(view);
  // The index is y * 20 + x. (2,2) lies in layer 0 only; (7,7) and (12,12) lie in layer 1; (17,17)
  // lies in neither and shows the background.
  EXPECT_EQ(shown[2 * 20 + 2], 0xFF00FF00u);
  EXPECT_EQ(shown[7 * 20 + 7], 0xFFFF0000u) << "the upper layer covers the lower one";
  EXPECT_EQ(shown[12 * 20 + 12], 0xFFFF0000u);
  EXPECT_EQ(shown[17 * 20 + 17], 0xFF000000u);
}

TEST(Image32, APictureWithMasterAlphaZeroLeavesTheViewAsWithoutIt) {
  TImage32 view;
  view.SetSize(40, 30);
  // The frame is half-transparent white and 40x32 over a 40x30 view, so it is stretched and its
  // top and bottom rows fall outside the view.
  TBitmapLayer& frame = AddLayer(view, 40, 30, 0x80FFFFFF, {0, -1, 40, 31});
  const auto without = Shown(view);
  TBitmapLayer& picture = AddLayer(view, 16, 12, 0xFF3060C0, {-3.5f, 2.25f, 50, 33});
  // Adding a picture and deleting it again must leave the view exactly as it was.
  view.Layers().Delete(picture.Index());
  ASSERT_EQ(Shown(view), without);
  (void)frame;

  TImage32 other;
  other.SetSize(40, 30);
  TBitmapLayer& p = AddLayer(other, 16, 12, 0xFF3060C0, {-3.5f, 2.25f, 50, 33});
  AddLayer(other, 40, 30, 0x80FFFFFF, {0, -1, 40, 31});
  // Here the picture sits under the frame with master alpha 0, and the view must equal the one
  // that never had it.
  p.SetMasterAlpha(0);
  EXPECT_EQ(Shown(other), without);
}

TEST(Image32, LocationsAreRoundedHalfToEvenWhenPainted) {
  // Halves go to the even neighbour: 10.5 to 10 and 20.5 to 20, but 11.5 to 12 and 21.5 to 22.
  EXPECT_EQ(RoundedLocation({10.5f, 20.5f, 110.5f, 120.5f}), (TRect{10, 20, 110, 120}));
  EXPECT_EQ(RoundedLocation({11.5f, 21.5f, 111.5f, 121.5f}), (TRect{12, 22, 112, 122}));
  TImage32 view;
  view.SetSize(130, 130);
  // The location rounds to {10,20,110,120}, which is 100x100 like the bitmap. Columns 10..109 and
  // rows 20..119 are white; the next column and row outward are black.
  TBitmapLayer& layer = AddLayer(view, 100, 100, 0xFFFFFFFF, {10.5f, 20.5f, 110.5f, 120.5f});
  auto shown = Shown(view);
  EXPECT_EQ(shown[20 * 130 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(shown[20 * 130 + 9], 0xFF000000u);
  EXPECT_EQ(shown[119 * 130 + 109], 0xFFFFFFFFu) << "drawn 1:1, so copied exactly";
  EXPECT_EQ(shown[120 * 130 + 109], 0xFF000000u);
  // A move of exactly one pixel rounds to {12,22,112,122}, a shift of two. Column 11 and row 21
  // therefore stay black.
  layer.SetLocation({11.5f, 21.5f, 111.5f, 121.5f});
  shown = Shown(view);
  EXPECT_EQ(shown[22 * 130 + 12], 0xFFFFFFFFu);
  EXPECT_EQ(shown[22 * 130 + 11], 0xFF000000u);
  EXPECT_EQ(shown[21 * 130 + 12], 0xFF000000u);
}

TEST(Image32, ALayerOutsideTheViewShowsNothingAndShowsAgainWhenMovedBack) {
  TImage32 view;
  view.SetSize(20, 20);
  TBitmapLayer& layer = AddLayer(view, 8, 8, 0xFFFF0000, {2, 2, 10, 10});
  const auto inside = Shown(view);
  // One rectangle left of the view, one below and right of it, and one only 0.2 wide, where 5 and
  // 5.2 both round to 5 and give zero width.
  for (const TFloatRect r : {TFloatRect{-50, 2, -30, 10}, TFloatRect{25, 25, 40, 40}, TFloatRect{5, 5, 5.2f, 30}}) {
    layer.SetLocation(r);
    for (TColor32 p : Shown(view)) ASSERT_EQ(p, 0xFF000000u);
  }
  layer.SetLocation({2, 2, 10, 10});
  EXPECT_EQ(Shown(view), inside);
}

TEST(Image32, SettingTheSameLocationStillRepaints) {
  TImage32 view;
  int requests = 0;
  int changes = 0;
  view.OnRepaintRequest = [&] { ++requests; };
  view.OnChange = [&](TImage32&) { ++changes; };
  TBitmapLayer& layer = AddLayer(view, 4, 4, 0xFFFFFFFF, {0, 0, 4, 4});
  // One paint makes the buffer valid, so the test can see the next call invalidate it.
  Shown(view);
  ASSERT_TRUE(view.BufferValid());
  requests = changes = 0;
  // Even an unchanged location requests one repaint, sends one change and invalidates the buffer.
  layer.SetLocation(layer.Location());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(view.BufferValid());
}

TEST(Image32, ChangesPropagateAndUpdateCountsHoldThemBack) {
  TImage32 view;
  int changes = 0;
  view.OnChange = [&](TImage32&) { ++changes; };
  TLayerCollection& layers = view.Layers();
  layers.BeginUpdate();
  AddLayer(view, 4, 4, 0xFFFFFFFF, {0, 0, 4, 4});
  layers.Add<TBitmapLayer>();
  // Changes sent during the update are recorded but not checked; only what EndUpdate adds is
  // compared.
  const int while_updating = changes;
  layers.EndUpdate();
  EXPECT_EQ(changes - while_updating, 1) << "one change when the count returns to 0";

  // Items returns the base layer type. Index 0 is the bitmap layer added by AddLayer.
  TBitmapLayer& layer = static_cast<TBitmapLayer&>(layers.Items(0));
  changes = 0;
  layer.Bitmap().SetMasterAlpha(100);
  // The second call repeats the same value, so it must add nothing.
  layer.Bitmap().SetMasterAlpha(100);
  EXPECT_EQ(changes, 1) << "a bitmap change reaches the view once; an unchanged value not at all";
  layer.SetVisible(false);
  changes = 0;
  layer.Bitmap().Clear(0xFF000000);
  EXPECT_EQ(changes, 0) << "a hidden layer reports nothing";

  changes = 0;
  view.BeginUpdate();
  // The view's own update count holds Changed back; the single change comes at EndUpdate.
  view.Changed();
  EXPECT_EQ(changes, 0);
  view.EndUpdate();
  EXPECT_EQ(changes, 1);

  changes = 0;
  // Clear removes every layer with one change, not one change per layer.
  layers.Clear();
  EXPECT_EQ(changes, 1) << "clearing reports one change";
  EXPECT_EQ(layers.Count(), 0);
}

TEST(Image32, TheBufferGrowsWithSlackAndShrinksOnlyBelowIt) {
  // Growing adds 40 of slack (0 to 192 gives 232; 100 to 101 gives 141). A request up to 40 below
  // the current size keeps it (141 for 101). Asking 41 or more below shrinks to the exact size
  // (141 to 100). A request of 0 still gives 1.
  EXPECT_EQ(BufferDimension(0, 192), 232);
  EXPECT_EQ(BufferDimension(232, 100), 100);
  EXPECT_EQ(BufferDimension(100, 101), 141);
  EXPECT_EQ(BufferDimension(141, 101), 141);
  EXPECT_EQ(BufferDimension(141, 100), 100);
  EXPECT_EQ(BufferDimension(0, 0), 1);

  TImage32 view;
  Shown(view);
  // A view with no SetSize is 192 wide, so its buffer becomes 232.
  EXPECT_EQ(view.Buffer().Width(), 232) << "192 grows to 232";
  view.SetSize(100, 50);
  Shown(view);
  EXPECT_EQ(view.Buffer().Width(), 100) << "232 shrinks to 100";
  view.SetSize(101, 50);
  Shown(view);
  EXPECT_EQ(view.Buffer().Width(), 141);
  view.SetSize(120, 50);
  Shown(view);
  // 101 is within 40 of the 161 buffer that 120 grew to. The expected 141 therefore comes from the
  // buffer having shrunk at 120, which is 41 below 161.
  view.SetSize(101, 50);
  Shown(view);
  EXPECT_EQ(view.Buffer().Width(), 141);
  view.SetSize(100, 50);
  Shown(view);
  EXPECT_EQ(view.Buffer().Width(), 100);
}

TEST(Image32, ThePreviewFitsAndCentresThePicture) {
  struct Row {
    int view_w, view_h, pic_w, pic_h;
    TRect want;
  };
  // The picture is scaled by the smaller of the width and height ratios and centred. 800x400 in
  // 400x300 scales by 0.5 to 400x200 at top (300 - 200) / 2 = 50. 100x50 scales by 4 to the same
  // rectangle. 100x150 scales by min(4, 2) = 2 to 200x300 at left 100.
  const Row rows[] = {
      {400, 300, 800, 400, {0, 50, 400, 250}},   // larger: shrunk
      {400, 300, 100, 50, {0, 50, 400, 250}},    // smaller: enlarged
      {400, 300, 100, 150, {100, 0, 300, 300}},  // tall
  };
  for (const Row& r : rows) {
    TImage32 view;
    view.SetSize(r.view_w, r.view_h);
    view.SetColor(0x00FFFFFF);
    view.SetScaleMode(smResize);
    view.SetBitmapAlign(baCenter);
    view.Bitmap().SetSize(r.pic_w, r.pic_h);
    view.Bitmap().Clear(0xFF102030);
    view.Bitmap().SetStretchFilter(sfLinear);
    EXPECT_EQ(view.GetBitmapRect(), r.want) << r.pic_w << "x" << r.pic_h;
    const auto shown = Shown(view);
    const TRect& w = r.want;
    // The first and last pixels of the rectangle show the picture. The pixels just above it and
    // just left of it show the background white, made opaque.
    EXPECT_EQ(shown[static_cast<std::size_t>(w.Top * r.view_w + w.Left)], 0xFF102030u);
    EXPECT_EQ(shown[static_cast<std::size_t>((w.Bottom - 1) * r.view_w + w.Right - 1)], 0xFF102030u);
    if (w.Top > 0) {
      EXPECT_EQ(shown[static_cast<std::size_t>((w.Top - 1) * r.view_w + w.Left)], 0xFFFFFFFFu);
    }
    if (w.Left > 0) {
      EXPECT_EQ(shown[static_cast<std::size_t>(w.Top * r.view_w + w.Left - 1)], 0xFFFFFFFFu);
    }
  }
  TImage32 view;
  view.SetSize(100, 80);
  view.Bitmap().SetSize(30, 20);
  // Before any scale mode is set, the bitmap's own size is reported. smStretch reports the whole
  // view.
  EXPECT_EQ(view.GetBitmapSize(), (TSize{30, 20}));
  view.SetScaleMode(smStretch);
  EXPECT_EQ(view.GetBitmapSize(), (TSize{100, 80}));
  view.SetScaleMode(smScale);
  view.SetScale(1.25f);
  EXPECT_EQ(view.GetBitmapSize(), (TSize{38, 25})) << "37.5 rounds to even 38, 25 stays";
  view.SetSize(0, 80);
  // A zero-width view gives 0x0 even with smScale.
  EXPECT_EQ(view.GetBitmapSize(), (TSize{0, 0}));
}

struct PointerLog {
  std::vector<std::string> events;
  std::vector<bool> captures;
  // Logs every capture request and every pointer event as text: the kind, the button as its
  // integer value, the position, and the reported layer's index or none.
  explicit PointerLog(TImage32& view) {
    view.OnCaptureRequest = [this](bool c) { captures.push_back(c); };
    view.OnMouseDown = [this](TImage32&, TMouseButton b, TShiftState, int x, int y, TCustomLayer* l) {
      events.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                       (l ? " layer " + std::to_string(l->Index()) : " none"));
    };
    view.OnMouseMove = [this](TImage32&, TShiftState, int x, int y, TCustomLayer* l) {
      events.push_back("move " + std::to_string(x) + "," + std::to_string(y) +
                       (l ? " layer " + std::to_string(l->Index()) : " none"));
    };
    view.OnMouseUp = [this](TImage32&, TMouseButton b, TShiftState, int x, int y, TCustomLayer* l) {
      events.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                       (l ? " layer " + std::to_string(l->Index()) : " none"));
    };
  }
};

TEST(Image32, RightPressReportsTheTopmostLayerWithoutCaptureLeftPressCaptures) {
  TImage32 view;
  view.SetSize(100, 100);
  AddLayer(view, 50, 50, 0xFFFFFFFF, {0, 0, 50, 50});
  AddLayer(view, 20, 20, 0xFFFFFFFF, {10, 10, 30, 30});
  PointerLog log(view);

  // (15,15) lies in both layers, and the one with the higher index, 1, is reported. A right press
  // requests no capture and keeps no listener.
  view.MouseDown(mbRight, ssRight, 15, 15);
  EXPECT_TRUE(log.captures.empty());
  EXPECT_EQ(view.Layers().MouseListener(), nullptr);
  view.MouseUp(mbRight, 0, 15, 15);
  EXPECT_TRUE(log.captures.empty());

  // (40,40) lies only in layer 0, since layer 1 ends at 30. The left press requests capture and
  // makes layer 0 the mouse listener.
  view.MouseDown(mbLeft, ssLeft, 40, 40);
  EXPECT_EQ(log.captures, std::vector<bool>{true});
  EXPECT_EQ(view.Layers().MouseListener(), &view.Layers().Items(0));
  view.MouseMove(ssLeft, -30, 250);  // outside the view, over the other layer's column: still the listener
  // While the left button stays down, the right press and release also go to the listener, even
  // far outside the view.
  view.MouseDown(mbRight, ssLeft | ssRight, -30, 250);
  view.MouseUp(mbRight, ssLeft, -30, 250);
  EXPECT_NE(view.Layers().MouseListener(), nullptr) << "the left button is still down";
  view.MouseUp(mbLeft, 0, -31, 251);
  EXPECT_EQ(view.Layers().MouseListener(), nullptr);
  // Over the whole left drag, capture is requested twice with true and released once with false.
  // The listener is cleared once no button is down.
  EXPECT_EQ(log.captures, (std::vector<bool>{true, true, false}));
  const std::vector<std::string> want = {
      "down 1 15,15 layer 1",  "up 1 15,15 layer 1",    "down 0 40,40 layer 0", "move -30,250 layer 0",
      "down 1 -30,250 layer 0", "up 1 -30,250 layer 0", "up 0 -31,251 layer 0",
  };
  EXPECT_EQ(log.events, want);

  // A left press on no layer captures too, and its release lets go.
  log.captures.clear();
  // (90,90) lies in no layer, yet the left press still captures and the release still lets go.
  view.MouseDown(mbLeft, ssLeft, 90, 90);
  view.MouseUp(mbLeft, 0, 90, 90);
  EXPECT_EQ(log.captures, (std::vector<bool>{true, false}));
}

TEST(Image32, RemovingTheListenerLayerClearsIt) {
  TImage32 view;
  AddLayer(view, 10, 10, 0xFFFFFFFF, {0, 0, 10, 10});
  view.MouseDown(mbLeft, ssLeft, 5, 5);
  ASSERT_NE(view.Layers().MouseListener(), nullptr);
  // Deleting the listener's layer clears the listener, and the later release still ends the
  // capture.
  view.Layers().Delete(0);
  EXPECT_EQ(view.Layers().MouseListener(), nullptr);
  view.MouseUp(mbLeft, 0, 5, 5);
  EXPECT_FALSE(view.PointerCaptured());
}

// A frame-like stack changed at random: every paint, however little it redoes, shows what painting
// everything afresh shows.
TEST(Image32, RepaintsThatReuseWorkShowTheSameBitsAsAFullPaint) {
  const char* fixed = std::getenv("PLV_TEST_SEED");
  // Without PLV_TEST_SEED a random seed is used. SCOPED_TRACE prints the seed on any failure, so
  // the same run can be repeated by setting the variable.
  const std::uint64_t seed = fixed != nullptr ? std::strtoull(fixed, nullptr, 10) : std::random_device{}();
  SCOPED_TRACE("PLV_TEST_SEED=" + std::to_string(seed));
  std::mt19937_64 rng(seed);
  // Both bounds are inclusive.
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The whole scenario runs once under each available tier, with a TierGuard alive for the loop
  // body.
  for (TSimdTier tier : AvailableTiers()) {
    TierGuard guard(tier);
    TImage32 view;
    view.SetSize(rnd(40, 90), rnd(30, 70));
    const int w = view.Width();
    const int h = view.Height();
    TBitmapLayer& picture = AddLayer(view, rnd(1, 60), rnd(1, 50), 0, {0, 0, 10, 10});
    for (std::size_t i = 0; i < picture.Bitmap().PixelCount(); ++i) {
      // Random colours with alpha forced to 255 make every picture pixel opaque.
      picture.Bitmap().Bits()[i] = static_cast<TColor32>(rng()) | 0xFF000000u;
    }
    // The pixels were written directly, so Changed is called explicitly afterwards.
    picture.Bitmap().Changed();
    for (std::uint32_t master : {255u, 200u, 255u}) {
      // Three frames with master alpha 255, 200 and 255. Each is one row taller above and below
      // the view, so it is stretched vertically.
      TBitmapLayer& frame = AddLayer(view, w, h, 0, {0, -1, static_cast<float>(w), static_cast<float>(h + 1)});
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Distance to the nearest border, e.g. 3 for x = 3, y = 20 in a 40-wide view. Pixels
          // within 6 of the edge are opaque, the next 6 get random alpha, and the inner ones are
          // transparent.
          const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
          const TColor32 alpha = edge < 6 ? 255 : edge < 12 ? static_cast<TColor32>(rnd(0, 255)) : 0;
          frame.Bitmap().Pixel(x, y) = (alpha << 24) | (static_cast<TColor32>(rng()) & 0xFFFFFF);
        }
      }
      frame.Bitmap().Changed();
      frame.SetMasterAlpha(master);
    }
    for (int step = 0; step < 80; ++step) {
      // Values 0-2 fade, 3 jumps, 4 drags, 5 changes a frame's master alpha, and 6 flips a pixel.
      switch (rnd(0, 6)) {
        case 0:
        case 1:
        case 2:
          // A fade: several steps in a row, each checked.
          for (int i = 0; i < 3; ++i) {
            picture.SetMasterAlpha(static_cast<std::uint32_t>(rnd(0, 255)));
            ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier) << ", step " << step;
          }
          break;
        case 3: {
          // Positions come in eighths from -50 to 50; sizes come in eighths up to 112.5 wide and
          // 87.5 tall.
          const float left = static_cast<float>(rnd(-400, 400)) / 8;
          const float top = static_cast<float>(rnd(-400, 400)) / 8;
          picture.SetLocation({left, top, left + static_cast<float>(rnd(1, 900)) / 8, top + static_cast<float>(rnd(1, 700)) / 8});
          break;
        }
        case 4: {
          // A drag: moves of whole and half pixels, so that the rounded size mostly stays and
          // sometimes changes; the picture may leave the view partly or wholly.
          const int moves = rnd(1, 6);
          for (int i = 0; i < moves; ++i) {
            // Half-pixel steps from -20 to 20 on each axis.
            const float dx = static_cast<float>(rnd(-40, 40)) / 2;
            const float dy = static_cast<float>(rnd(-40, 40)) / 2;
            const TFloatRect at = picture.Location();
            picture.SetLocation({at.Left + dx, at.Top + dy, at.Right + dx, at.Bottom + dy});
            ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier) << ", step " << step;
          }
          break;
        }
        case 5:
          // Indices 1..3 are the three frames, because the picture was added first and sits at 0.
          static_cast<TBitmapLayer&>(view.Layers().Items(rnd(1, 3))).SetMasterAlpha(static_cast<std::uint32_t>(rnd(0, 255)));
          break;
        default:
          // The XOR inverts the RGB of pixel (0,0) and keeps its alpha. Changed reports the direct
          // write.
          picture.Bitmap().Pixel(0, 0) ^= 0x00FFFFFF;
          picture.Bitmap().Changed();
          break;
      }
      ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier) << ", step " << step;
    }
    // Whatever the draw above did, a fade step and a one-pixel drag of a stretched picture in the
    // middle of the view take the paths that reuse work.
    const auto stretched_w = static_cast<float>(picture.Bitmap().Width() + 3);
    const auto stretched_h = static_cast<float>(picture.Bitmap().Height() + 2);
    // 3 columns and 2 rows larger than the bitmap, so the picture is stretched. The .25 offsets
    // round down, placing it at (4,3).
    picture.SetLocation({4.25f, 3.25f, 4.25f + stretched_w, 3.25f + stretched_h});
    picture.SetMasterAlpha(255);
    ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier);
    picture.SetMasterAlpha(128);
    ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier);
    // Both edges move by exactly 1, so after rounding the picture lands at (5,4) with its size
    // unchanged.
    picture.SetLocation({5.25f, 4.25f, 5.25f + stretched_w, 4.25f + stretched_h});
    ASSERT_EQ(Shown(view), PaintedPlainly(view)) << "tier " << SimdTierName(tier);
    // PaintCounts tallies how each paint was done. Both counters must have risen during this
    // view's run.
    EXPECT_GT(view.PaintCounts().Partial, 0u) << "fade steps re-blend only the picture's rectangle";
    EXPECT_GT(view.PaintCounts().SamplesMoved, 0u) << "a moved picture keeps its samples";
  }
}

}  // namespace
}  // namespace plv
