/*
 * Checks AssembleFrame, which turns a packed frame into the four bitmap layers of a view, and
 * ClampToScreen, which keeps a window on the primary screen. TestHost plays the window: it records
 * the region and client size the load sets, and resizes the view to match. The fixture packs
 * entries into a package, unscrambles it to a temporary archive and assembles from that, the way a
 * frame load does. The outline bitmap and the picture layer's start alpha live in the fixture, so
 * a second Assemble in one test starts from what the first one left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codecs/bitmap.h"
#include "frames/unscramble_package.h"
#include "platform/error.h"
#include "raster/image32.h"
#include "support/frame_packages.h"
#include "window/frame_assembly.h"
#include "window/window_placement.h"
#include "../frames/test_files.h"

namespace plv {
namespace {

using test::FrameEntries;

// The window as the frame load sees it: the view follows the client size.
struct TestHost : TFrameHost {
  // Keeps a reference only, so the view must be built first and outlive the host; the fixture
  // declares view_ before host_ for that reason.
  explicit TestHost(TImage32& v) : view(v) {}
  void SetWindowRegion(TRegion r) override { region = std::move(r); }
  // Resizing the view here is what makes the layer locations follow the outline's size, as the
  // size checks below rely on.
  void SetClientSize(int w, int h) override {
    size = {w, h};
    view.SetSize(w, h);
  }
  TImage32& view;
  TRegion region;
  // Starts at -1, -1 so a test can tell "never set" apart from the 0 x 0 that a load without an
  // outline sets.
  TPoint size{-1, -1};
};

class FrameAssembly : public testing::Test {
 protected:
  // Packs the entries and unscrambles them as a frame load does; the archive's path.
  std::string Archive(const FrameEntries& entries) {
    // Every call writes the same frame.plv, so a later call replaces the earlier package.
    test::WriteFramePackage(dir_.File("frame.plv"), entries);
    const std::string archive = UnscrambleToTempArchive(dir_.File("frame.plv"));
    // EXPECT rather than ASSERT because the helper returns a value; an empty path is then handed
    // on to the load as it is.
    EXPECT_FALSE(archive.empty());
    return archive;
  }

  void Assemble(const FrameEntries& entries) {
    // outline_ and picture_start_alpha_ are updated in place: the first load reads 0 and leaves
    // 255, so the next load's picture layer starts opaque.
    AssembleFrame(Archive(entries), view_, host_, outline_, picture_start_alpha_);
  }

  // The cast assumes the layer at that index is a bitmap layer, which holds for every layer the
  // assembly adds.
  TBitmapLayer& Layer(int index) { return static_cast<TBitmapLayer&>(view_.Layers().Items(index)); }

  test::TempDir dir_;
  TImage32 view_;
  TestHost host_{view_};
  std::unique_ptr<TBitmap> outline_;
  // 0 gives the first load's picture layer a master alpha of 0, ready for the fade-in.
  std::uint32_t picture_start_alpha_ = 0;
};

TEST_F(FrameAssembly, FourLayersOverTheOutlinesShapeAndSize) {
  SetUpFrameView(view_);
  Assemble(test::SimpleFrame(320, 240));
  EXPECT_EQ(host_.size, (TPoint{320, 240}));
  // A 320 x 240 outline is 76800 pixels; one pixel off each corner leaves 76796.
  EXPECT_EQ(host_.region.Area(), 320u * 240 - 4) << "the four corners are cut";
  EXPECT_EQ(outline_->Width(), 320);

  ASSERT_EQ(view_.Layers().Count(), 4);
  // Index 0 is the picture layer, with the start alpha of 0 and no bitmap yet, hence width 0; the
  // three frame layers follow at 255, 200 and 255.
  const std::uint32_t alphas[] = {0, 255, 200, 255};
  const int widths[] = {0, 320, 320, 320};
  for (int i = 0; i < 4; ++i) {
    const TBitmapLayer& layer = Layer(i);
    EXPECT_EQ(layer.Bitmap().MasterAlpha(), alphas[i]) << "layer " << i;
    EXPECT_EQ(layer.Bitmap().StretchFilter(), sfLinear) << "layer " << i;
    EXPECT_EQ(layer.Bitmap().DrawMode(), dmBlend) << "layer " << i;
    // Each layer reaches one pixel above and below the client area: a 320 x 240 outline gives top
    // -1 and bottom 241.
    EXPECT_EQ(layer.Location(), (TFloatRect{0, -1, 320, 241})) << "layer " << i;
    EXPECT_EQ(layer.Bitmap().Width(), widths[i]) << "layer " << i;
  }
  EXPECT_TRUE(Layer(0).Bitmap().Empty()) << "the picture layer starts empty";
  // Colours from NAME.bmp, alpha from the intensity of NAMEt.bmp.
  EXPECT_EQ(Layer(1).Bitmap().Pixel(5, 5), 0x80202020u);
  EXPECT_EQ(Layer(3).Bitmap().Pixel(0, 5), 0xFF8B4513u);
  EXPECT_EQ(Layer(3).Bitmap().Pixel(5, 5), 0x008B4513u);
  EXPECT_EQ(picture_start_alpha_, 255u);

  // A second load: every layer new, the picture layer opaque from the start.
  Assemble(test::SimpleFrame(200, 100));
  ASSERT_EQ(view_.Layers().Count(), 4);
  EXPECT_EQ(Layer(0).Bitmap().MasterAlpha(), 255u);
  // The same rule at 200 x 100: top -1, bottom 101.
  EXPECT_EQ(Layer(2).Location(), (TFloatRect{0, -1, 200, 101}));
}

TEST_F(FrameAssembly, TheViewShowsTheLayersInOrderOverBlack) {
  SetUpFrameView(view_);
  Assemble(test::SimpleFrame(40, 30));
  TColor32 border = 0;
  TColor32 inside = 0;
  // The callback gets the composed buffer; (0, 15) lies on the left edge and (20, 15) near the
  // middle of the 40 x 30 frame.
  view_.Paint([&](const TBitmap32& buffer, const TRect&) {
    border = buffer.Pixel(0, 15);
    inside = buffer.Pixel(20, 15);
  });
  // The frame layer covers everything below it where its mask is white.
  EXPECT_EQ(border & 0xFFFFFF, 0x8B4513u);
  // Inside: black, then the shadow, then the sheen (the arithmetic is beside the constant).
  EXPECT_EQ(inside, test::kSimpleFrameInside) << std::hex << inside;
}

TEST_F(FrameAssembly, MissingEntries) {
  FrameEntries entries = test::SimpleFrame(16, 8);
  entries.erase("Sht.bmp");  // colour without mask: empty
  entries.erase("Gs.bmp");   // no colour: empty
  entries["Frt.bmp"] = test::Bmp24(4, 4, test::Solid(0xFFFFFF));  // the mask's size wins, colours lost
  // Missing or mismatched entries still yield four layers, some of them empty.
  Assemble(entries);
  ASSERT_EQ(view_.Layers().Count(), 4);
  EXPECT_TRUE(Layer(1).Bitmap().Empty());
  EXPECT_TRUE(Layer(2).Bitmap().Empty());
  ASSERT_EQ(Layer(3).Bitmap().Width(), 4);
  EXPECT_EQ(Layer(3).Bitmap().Pixel(1, 1), 0xFF000000u);

  entries.erase("Fo.bmp");
  Assemble(entries);
  EXPECT_EQ(host_.size, (TPoint{0, 0})) << "no outline: the window shows nothing";
  EXPECT_TRUE(host_.region.Empty());
  EXPECT_EQ(view_.Layers().Count(), 4) << "the layers are built all the same";
  // With no outline the size is 0 x 0, and the one-pixel rule still gives top -1 and bottom 1.
  EXPECT_EQ(Layer(3).Location(), (TFloatRect{0, -1, 0, 1}));
}

TEST_F(FrameAssembly, ADamagedEntryRaisesAfterWhatWasDone) {
  FrameEntries entries = test::SimpleFrame(16, 8);
  entries["Gs.bmp"] = test::ToBytes("BM damaged");
  // The load throws part way through: the client size it set and the three layers built so far
  // stay, with nothing rolled back.
  EXPECT_THROW(Assemble(entries), Error);
  EXPECT_EQ(host_.size, (TPoint{16, 8}));
  EXPECT_EQ(view_.Layers().Count(), 3) << "picture, Sh, and the layer that failed";
}

// Each row starts a 300 x 400 (or larger) window somewhere and gives the place ClampToScreen must
// return on a 1024 x 768 screen with a 5-pixel margin.
TEST(WindowPlacement, ClampsToThePrimaryScreenInTheRulesOrder) {
  const TScreenSize screen{1024, 768};
  const struct {
    const char* what;
    TPoint start;
    int width, height;
    TPoint place;
  } rows[] = {
      {"the worked example", {900, -20}, 300, 400, {719, 5}},
      {"at the limits nothing moves", {719, 363}, 300, 400, {719, 363}},
      {"left and top limits", {5, 5}, 300, 400, {5, 5}},
      {"one pixel over the right edge", {720, 364}, 300, 400, {719, 363}},
      {"a secondary display on the left", {-800, 100}, 300, 400, {5, 100}},
      {"wider and taller than the screen less the margins", {300, 300}, 1020, 765, {5, 5}},
      {"exactly the screen less the margins", {0, 0}, 1014, 758, {5, 5}},
  };
  // The rows share nothing, so each is checked on its own and named by its "what" text on failure.
  for (const auto& r : rows) {
    EXPECT_EQ(ClampToScreen(r.start, r.width, r.height, screen), r.place) << r.what;
  }
}

}  // namespace
}  // namespace plv
