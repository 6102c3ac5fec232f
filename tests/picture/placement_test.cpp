/*
 * Tests how the picture layer is placed, zoomed and remembered. The fixture builds a 300 x 400
 * view with one blend-mode bitmap layer and is itself the picture host, recording every grey-check
 * call. TPicturePlacement draws into that view from its State (zoom width, anchor point and
 * percentages, picture size). Its placements write the five values X, Y, L, R and S to the
 * settings key, and Stored reads them back. LoadImage joins a picture file, the BW and P settings
 * and any stored placement. The gesture tests check the mouse-rule table, the wheel's reach and
 * the wheel's zoom step without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/settings.h"
#include "picture/gestures.h"
#include "picture/picture_loading.h"
#include "picture/placement.h"
#include "platform/file_ops.h"
#include "raster/image32.h"
#include "support/frame_packages.h"
#include "support/temp_home.h"

namespace plv {
namespace {

using test::TempHome;

// A view as a frame load leaves it (window 300 x 400): the picture layer at (0, -1, 300, 401),
// empty until a picture is put in, and a host that records the check marks.
class Placement : public testing::Test, public TPictureHost {
 protected:
  // The layer starts at kNewLayer, one pixel beyond the window at top and bottom, so a test can
  // tell an untouched layer by its location.
  void SetUp() override {
    view_.SetSize(300, 400);
    TBitmapLayer& layer = view_.Layers().Add<TBitmapLayer>();
    layer.SetLocation(kNewLayer);
    layer.Bitmap().SetDrawMode(dmBlend);
  }
  int WindowWidth() const override { return 300; }
  int WindowHeight() const override { return 400; }
  // Each call appends one mark, so a test sees both whether the host was asked and how often.
  void CheckBlackAndWhite(bool Grey) override { checks_.push_back(Grey ? "Yes3" : "No3"); }

  TBitmapLayer& Layer() { return static_cast<TBitmapLayer&>(view_.Layers().Items(0)); }
  // Sets the bitmap size and the state's picture size together, as a loaded picture would, without
  // decoding a file.
  void GivePicture(int w, int h) {
    Layer().Bitmap().SetSize(w, h);
    placement_.State.PictureWidth = static_cast<float>(w);
    placement_.State.PictureHeight = static_cast<float>(h);
  }
  // The five placement values as stored, "X Y L R S"; "-" for an absent one.
  static std::string Stored() {
    std::string all;
    for (const char* name : {"X", "Y", "L", "R", "S"}) {
      const std::string v = ReadRegString(SettingsKey, name);
      // An absent value reads back empty and shows as "-", so "- - - - -" means that no placement
      // was stored.
      all += (all.empty() ? "" : " ") + (v.empty() ? std::string("-") : v);
    }
    return all;
  }
  // A 640 x 480 BMP picture file, red at the top left, of the given colour elsewhere.
  std::string PictureFile(const std::string& name, TColor32 colour = 0x3080C0) {
    const std::string path = home_.Root() + "/" + name;
    const std::vector<std::uint8_t> bytes =
        test::Bmp24(640, 480, [colour](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : colour; });
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }

  static constexpr TFloatRect kNewLayer{0, -1, 300, 401};
  TempHome home_;
  TImage32 view_;
  // placement_ refers to view_, which is declared before it and is therefore constructed first.
  TPicturePlacement placement_{view_};
  std::vector<std::string> checks_;
};

TEST_F(Placement, TheWorkedExamples) {
  GivePicture(640, 480);
  // A 640 x 480 picture resets to width 128 and height 128 * 480 / 640 = 96, centred on (150,
  // 200): 150 - 64 = 86 and 200 - 48 = 152.
  placement_.ResetImagePosition(300, 400);
  EXPECT_EQ(Layer().Location(), (TFloatRect{86, 152, 214, 248}));
  EXPECT_EQ(Stored(), "150 200 50 50 128");

  // (118 - 86) / 128 = 25% across and (176 - 152) / 96 = 25% down the layer.
  placement_.CalcZoomPercent(118, 176);
  EXPECT_EQ(placement_.State.AnchorPercentX, 25);
  EXPECT_EQ(placement_.State.AnchorPercentY, 25);
  // The wheel step gives 128 * 1.12 = 143.36, and drawing around the anchor keeps it 25% in: left
  // 118 - 0.25 * 143.36 = 82.16, top 176 - 0.25 * 107.52 = 149.12.
  placement_.State.ZoomWidth = WheelZoomWidth(placement_.State.ZoomWidth, 120);
  placement_.DrawLayerZero(static_cast<float>(placement_.State.AnchorX), static_cast<float>(placement_.State.AnchorY));
  const TFloatRect r = Layer().Location();
  EXPECT_NEAR(r.Left, 82.16, 1e-4);
  EXPECT_NEAR(r.Top, 149.12, 1e-4);
  EXPECT_NEAR(r.Right, 225.52, 1e-4);
  EXPECT_NEAR(r.Bottom, 256.64, 1e-4);
  EXPECT_EQ(r.Right - r.Left, placement_.State.ZoomWidth);
  // S is written from the float nearest 143.36, which is why those extra digits appear.
  EXPECT_EQ(Stored(), "118 176 25 25 143.360000610352");

  // A window one pixel wider and higher resets to the same point.
  placement_.ResetImagePosition(301, 401);
  EXPECT_EQ(Stored(), "150 200 50 50 128");
}

TEST_F(Placement, TheWidthIsLimitedAtEveryPlacementAlsoWithoutAPicture) {
  struct Case {
    float zoom;
    float limited;
  };
  const Case cases[] = {{0, 64}, {-3, 64}, {std::numeric_limits<float>::quiet_NaN(), 64}, {63.99f, 64},
                        {64, 64}, {4096, 4096}, {5000, 4096}, {std::numeric_limits<float>::infinity(), 4096}};
  // The run without a picture comes first, because GivePicture cannot be undone within one test.
  for (const bool picture : {false, true}) {
    if (picture) GivePicture(100, 50);
    for (const Case& c : cases) {
      placement_.State.ZoomWidth = c.zoom;
      placement_.DrawLayerZero(10, 20);
      EXPECT_EQ(placement_.State.ZoomWidth, c.limited) << c.zoom << (picture ? " with" : " without") << " a picture";
      if (picture) {
        const TFloatRect r = Layer().Location();
        EXPECT_EQ(r.Right - r.Left, c.limited);
        // The 100 x 50 picture keeps its 1 : 2 aspect at every limited width.
        EXPECT_FLOAT_EQ((r.Bottom - r.Top) / (r.Right - r.Left), 0.5f);
      } else {
        EXPECT_EQ(Layer().Location(), kNewLayer);
      }
    }
    if (!picture) {
      EXPECT_EQ(Stored(), "- - - - -") << "no picture: nothing stored";
    }
  }
}

TEST_F(Placement, AZoomCentreOutsideThePictureStaysOutsideByTheSameProportion) {
  GivePicture(200, 100);
  placement_.State = {.ZoomWidth = 200, .AnchorPercentX = 50, .AnchorPercentY = 50, .PictureWidth = 200, .PictureHeight = 100};
  placement_.DrawLayerZero(150, 150);  // (50, 100, 250, 200)
  placement_.CalcZoomPercent(0, 50);   // 50 left of the picture, 50 above it
  // (0 - 50) / 200 = -25% across and (50 - 100) / 100 = -50% down.
  EXPECT_EQ(placement_.State.AnchorPercentX, -25);
  EXPECT_EQ(placement_.State.AnchorPercentY, -50);
  placement_.State.ZoomWidth = 400;
  // At width 400 and height 200: left 0 + 0.25 * 400 = 100, top 50 + 0.5 * 200 = 150.
  placement_.DrawLayerZero(0, 50);
  EXPECT_EQ(Layer().Location(), (TFloatRect{100, 150, 500, 350}));
}

TEST_F(Placement, WithoutALayerNothingMoves) {
  // With no layer, CalcZoomPercent leaves the anchor as it was, and the reset below changes the
  // state but writes no setting.
  view_.Layers().Clear();
  placement_.State.AnchorX = 7;
  placement_.CalcZoomPercent(1, 2);
  EXPECT_EQ(placement_.State.AnchorX, 7);
  placement_.ResetImagePosition(300, 400);
  EXPECT_EQ(placement_.State.ZoomWidth, 128) << "the state changes, unstored";
  EXPECT_EQ(Stored(), "- - - - -");
}

TEST_F(Placement, LoadImageGreyOnlyForAnExactCapitalT) {
  const std::string file = PictureFile("a.bmp");
  for (const char* bw : {"t", "T", ""}) {
    // Deleting first makes the empty case mean an absent value rather than one left over from the
    // previous round.
    DeleteRegValue(SettingsKey, "BW");
    if (*bw) WriteRegString(SettingsKey, "BW", bw);
    checks_.clear();
    LoadImage(placement_, *this, file);
    // Only the exact value "T" turns the picture grey; "t" and an absent value each give a single
    // "No3" mark.
    const bool grey = std::string(bw) == "T";
    EXPECT_EQ(checks_, std::vector<std::string>{grey ? "Yes3" : "No3"}) << bw;
    // Red: intensity (255 * 61) >> 8 = 60.
    EXPECT_EQ(Layer().Bitmap().Pixel(0, 0), grey ? 0xFF3C3C3Cu : 0xFFFF0000u) << bw;
    EXPECT_EQ(placement_.State.PictureWidth, 640);
    EXPECT_EQ(placement_.State.PictureHeight, 480);
  }
}

TEST_F(Placement, LoadImageRestoresTheStoredPlacementOnlyForTheFileNamedByP) {
  const std::string file = PictureFile("a.bmp");
  WriteRegStrings(SettingsKey, {{"X", "100"}, {"Y", "120"}, {"L", "10"}, {"R", "20"}, {"S", "5000"}});

  // "P" names another file: centred afresh at 128, "P" untouched.
  WriteRegString(SettingsKey, "P", home_.Root() + "/other.bmp");
  LoadImage(placement_, *this, file);
  EXPECT_EQ(Stored(), "150 200 50 50 128");
  EXPECT_EQ(ReadRegString(SettingsKey, "P"), home_.Root() + "/other.bmp");

  // "P" names it in other letter case: the stored placement, its width limited and stored again.
  WriteRegStrings(SettingsKey, {{"X", "100"}, {"Y", "120"}, {"L", "10"}, {"R", "20"}, {"S", "5000"}});
  std::string upper = file;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  WriteRegString(SettingsKey, "P", upper);
  LoadImage(placement_, *this, file);
  // The location below shows that L and R act as the horizontal and vertical anchor percentages
  // and that X and Y give the anchor point.
  EXPECT_EQ(Stored(), "100 120 10 20 4096");
  // k = 40.96, h = 30.72: (100 - 409.6, 120 - 614.4, 90 k + 100, 80 h + 120).
  EXPECT_EQ(Layer().Location(), (TFloatRect{-309.6f, -494.4f, 3786.4f, 2577.6f}));
}

TEST_F(Placement, AStoredPlacementThatDoesNotConvertIsIgnoredFromTheFailingValueOn) {
  const std::string file = PictureFile("a.bmp");
  WriteRegString(SettingsKey, "P", file);
  placement_.State.AnchorPercentX = 33;
  WriteRegStrings(SettingsKey, {{"S", "200"}, {"L", "ten"}, {"R", "20"}, {"X", "1"}, {"Y", "2"}});
  LoadImage(placement_, *this, file);
  // S is converted before L, so its 200 takes effect; the failure on "ten" stops the reading
  // there, which leaves AnchorPercentX at 33 and draws nothing.
  EXPECT_EQ(placement_.State.ZoomWidth, 200) << "converted before the failure";
  EXPECT_EQ(placement_.State.AnchorPercentX, 33);
  EXPECT_EQ(Layer().Location(), kNewLayer) << "the layer keeps its rectangle: the picture fills the window";
  EXPECT_EQ(Stored(), "1 2 ten 20 200") << "nothing stored";
}

TEST_F(Placement, LoadImageOfNoFileOrWithoutALayerDoesNothing) {
  // A missing file, an empty name and a folder all stop before the host is asked about grey or the
  // bitmap is sized.
  LoadImage(placement_, *this, home_.Root() + "/missing.jpg");
  LoadImage(placement_, *this, "");
  LoadImage(placement_, *this, home_.Root());  // a folder is no file
  EXPECT_TRUE(checks_.empty());
  EXPECT_TRUE(Layer().Bitmap().Empty());
  // With the layers cleared, even a readable picture file produces no host call.
  view_.Layers().Clear();
  LoadImage(placement_, *this, PictureFile("a.bmp"));
  EXPECT_TRUE(checks_.empty());
}

TEST(Gestures, TheFirstMatchingRuleWins) {
  struct Case {
    TShiftState shift;
    TGestureRule rule;
  };
  // Ctrl or the middle button means move before Shift can mean zoom, so Left, Ctrl and Shift
  // together still move. Left drags even with Right or Alt held, and Right alone, Ctrl with Right,
  // or no button match nothing.
  const Case cases[] = {
      {ssLeft | ssCtrl, TGestureRule::MovePicture},           {ssLeft | ssCtrl | ssShift, TGestureRule::MovePicture},
      {ssMiddle, TGestureRule::MovePicture},                  {ssMiddle | ssShift, TGestureRule::MovePicture},
      {ssMiddle | ssRight, TGestureRule::MovePicture},        {ssLeft | ssShift, TGestureRule::ZoomPicture},
      {ssLeft | ssShift | ssAlt, TGestureRule::ZoomPicture},  {ssLeft, TGestureRule::DragWindow},
      {ssLeft | ssRight, TGestureRule::DragWindow},           {ssLeft | ssAlt, TGestureRule::DragWindow},
      {ssRight, TGestureRule::None},                          {ssRight | ssCtrl, TGestureRule::None},
      {0, TGestureRule::None},                                {ssShift | ssCtrl, TGestureRule::None},
  };
  for (const Case& c : cases) EXPECT_EQ(GestureRuleFor(c.shift), c.rule) << "shift " << c.shift;
}

TEST(Gestures, TheWheelReachesOnlyTheInsideOfTheBoundingRectangle) {
  const TRect window{700, 100, 1000, 500};
  struct Case {
    TPoint mouse;
    bool reaches;
  };
  // Only points strictly inside reach the window: a point on any edge, at x 700 or 1000 or at y
  // 100 or 500, does not.
  const Case cases[] = {{{701, 101}, true},  {{999, 499}, true},  {{700, 300}, false}, {{800, 100}, false},
                        {{1000, 300}, false}, {{800, 500}, false}, {{10, 10}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(WheelReachesWindow(window, c.mouse), c.reaches) << c.mouse.X << "," << c.mouse.Y;
  }
  // The cases fit a width scaled by 1 + delta / 1000: 100 at +120 gives 112, 100 at -120 gives 88,
  // and 200 at +240 gives 248.
  EXPECT_FLOAT_EQ(WheelZoomWidth(100, 120), 112);
  EXPECT_FLOAT_EQ(WheelZoomWidth(100, -120), 88);
  EXPECT_FLOAT_EQ(WheelZoomWidth(200, 240), 248);
}

}  // namespace
}  // namespace plv
