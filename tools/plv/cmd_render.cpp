// plv render: a frame as the main window shows it, with or without a picture, without a display.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/frame_offsets.h"
#include "app/number_text.h"
#include "codecs/bitmap.h"
#include "commands.h"
#include "frames/package_header.h"
#include "picture/picture_loading.h"
#include "picture/placement.h"
#include "platform/error.h"
#include "picture_files.h"
#include "raster/image32.h"
#include "temp_archive.h"
#include "window/frame_assembly.h"

namespace plv::tool {

namespace {

// The window as a frame load sees it: only the view is sized, the shape is kept for the mask.
class THeadlessWindow : public TFrameHost {
 public:
  // Holds a reference, so the view must outlive the window object.
  explicit THeadlessWindow(TImage32& view) : view_(view) {}
  // The region is only kept, to be written later as the mask.
  void SetWindowRegion(TRegion region) override { region_ = std::move(region); }
  // Sizing the client area resizes the view, as a real window resize would.
  void SetClientSize(int width, int height) override { view_.SetSize(width, height); }
  const TRegion& Region() const { return region_; }

 private:
  TImage32& view_;
  TRegion region_;
};

// The part of the view's buffer the window shows, as a bitmap of the window's size.
void CopyShownArea(const TBitmap32& buffer, const TRect& area, TBitmap32& out) {
  // The output takes the area's size, and each row is copied from area.Left on row area.Top + y of
  // the buffer, so the area must lie inside the buffer.
  out.SetSize(area.Width(), area.Height());
  for (int y = 0; y < out.Height(); ++y) {
    const TColor32* row = buffer.ScanLine(area.Top + y) + area.Left;
    std::copy(row, row + out.Width(), out.ScanLine(y));
  }
}

// A PBM (P4) of the window's size: 1 where the pixel is part of the window.
bool WriteMask(const std::string& path, const TRegion& region, int width, int height) {
  // P4 rows are padded to whole bytes: width 10 needs 2 bytes per row.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> bits(row_bytes * static_cast<std::size_t>(height));
  for (const TRect& r : region.Rects()) {
    // Each rectangle is clipped to the mask's size, so parts of the region outside it are ignored.
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height); ++y) {
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, width); ++x) {
        // Leftmost pixel in the high bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its row.
        bits[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) / 8] |=
            static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P4\n%d %d\n", width, height);
  const bool written = std::fwrite(bits.data(), 1, bits.size(), file) == bits.size();
  // The file is closed even after a failed write, and both steps must succeed.
  return std::fclose(file) == 0 && written;
}

// The picture in the frame and where it lies; unset values take ResetImagePosition's.
struct TPictureOptions {
  // Empty means the frame is rendered without a picture.
  std::string File;
  bool Grey = false;
  float ZoomWidth = kResetZoomWidth;
  float PercentX = 50;
  float PercentY = 50;
  // When unset, PlacePicture anchors the picture at the middle of the view, shifted by the frame
  // offsets.
  std::optional<std::pair<float, float>> Anchor;
};

// A number with a decimal point.
std::optional<float> Number(std::string_view text) {
  // A failed conversion becomes an empty result, so the caller reports a usage error instead of
  // throwing.
  try {
    return static_cast<float>(StrToFloat(text, "."));
  } catch (const Error&) {
    return std::nullopt;
  }
}

// "A,B": two such numbers.
std::optional<std::pair<float, float>> NumberPair(std::string_view text) {
  // The text is split at its first comma, and both halves must convert.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<float> a = Number(text.substr(0, comma));
  const std::optional<float> b = Number(text.substr(comma + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// Puts the picture into the picture layer as the window shows it at the end of its fade-in, and
// places it without storing anything.
void PlacePicture(TImage32& view, const TPictureOptions& options) {
  // Layer 0 of the view is taken as the bitmap layer that holds the picture.
  auto& layer = static_cast<TBitmapLayer&>(view.Layers().Items(0));
  // Full master alpha is set even without a picture, matching the end of the fade-in.
  layer.Bitmap().SetMasterAlpha(255);
  if (options.File.empty()) return;
  LoadPictureBitmap(layer.Bitmap(), options.File, options.Grey);
  TPicturePlacement placement(view);
  // The placement state is filled in before PlaceLayerZero uses it; nothing is written to the
  // settings.
  placement.State.ZoomWidth = options.ZoomWidth;
  placement.State.AnchorPercentX = options.PercentX;
  placement.State.AnchorPercentY = options.PercentY;
  placement.State.PictureWidth = static_cast<float>(layer.Bitmap().Width());
  placement.State.PictureHeight = static_cast<float>(layer.Bitmap().Height());
  // Integer division before the float conversion drops a half: a sum of 421 gives 210.
  const auto anchor = options.Anchor.value_or(std::pair{static_cast<float>((view.Width() + FrameOffsetX) / 2),
                                                        static_cast<float>((view.Height() + FrameOffsetY) / 2)});
  placement.PlaceLayerZero(anchor.first, anchor.second);
}

bool WritePicture(const std::string& path, const TBitmap32& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // The output's extension picks the format: PNG for a .png name, PAM for anything else.
  const bool written = EndsWithPng(path) ? WritePng(file, picture) : WritePam(file, picture);
  return std::fclose(file) == 0 && written;
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  const Command& self = CommandNamed("render");
  std::vector<std::string> positional;
  std::string mask_file;
  TPictureOptions picture;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Options that take a value consume the next argument, whatever it looks like.
    const bool has_value = i + 1 < args.size();
    if (option == "--mask" || option == "--picture" || option == "--zoom" || option == "--percent" ||
        option == "--anchor") {
      if (!has_value) return UsageError(self, option + " needs a value");
      const std::string& value = args[++i];
      if (option == "--mask") {
        mask_file = value;
      } else if (option == "--picture") {
        picture.File = value;
      } else if (option == "--zoom") {
        const std::optional<float> zoom = Number(value);
        if (!zoom) return UsageError(self, "--zoom needs a number");
        picture.ZoomWidth = *zoom;
      } else {
        const auto pair = NumberPair(value);
        if (!pair) return UsageError(self, option + " needs two numbers: A,B");
        if (option == "--percent") {
          picture.PercentX = pair->first;
          picture.PercentY = pair->second;
        } else {
          picture.Anchor = pair;
        }
      }
    } else if (option == "--bw") {
      picture.Grey = true;
    } else if (!option.empty() && option[0] == '-') {
      return UsageError(self, "unknown option " + option);
    } else {
      positional.push_back(option);
    }
  }
  if (positional.size() != 2) return UsageError(self, "name one package and one output file");
  const std::string& package = positional[0];
  const std::string& output = positional[1];

  if (!std::filesystem::is_regular_file(package)) return Fail(package + ": no such file");
  const auto size = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::filesystem::file_size(package)));
  // A package the program would not list is still rendered; the warning only points to plv check.
  if (CheckPackageHeader(package, size) != pcUsable) {
    std::fprintf(stderr, "plv render: warning: %s: the program would not list this package (plv check says why)\n",
                 package.c_str());
  }
  const TTempArchive archive(package);
  if (!archive.Ok()) return Fail(package + ": not a frame package");

  TImage32 view;
  // The view is set up before the frame is assembled into it.
  SetUpFrameView(view);
  THeadlessWindow window(view);
  std::unique_ptr<TBitmap> outline;
  std::uint32_t picture_start_alpha = 0;
  // Loads the frame into the view and, through the window, sets the view's size and the window
  // region.
  AssembleFrame(archive.Path(), view, window, outline, picture_start_alpha);
  try {
    // Picture errors are reported with the picture's file name rather than the package's.
    PlacePicture(view, picture);
  } catch (const Error& e) {
    return Fail(picture.File + ": " + e.what());
  }

  TBitmap32 shown;
  // Paint hands its buffer and the area the window shows to the callback, which copies that area
  // into shown.
  view.Paint([&shown](const TBitmap32& buffer, const TRect& area) { CopyShownArea(buffer, area, shown); });
  // A zero-size result cannot be stored as PNG, so the command fails; PAM can hold it.
  if (EndsWithPng(output) && shown.Empty()) return Fail("the window is empty (no outline); PNG cannot hold it, PAM can");
  if (!WritePicture(output, shown)) return Fail("cannot write " + output);
  // The mask has the view's size and marks the region the window stored during assembly.
  if (!mask_file.empty() && !WriteMask(mask_file, window.Region(), view.Width(), view.Height())) {
    return Fail("cannot write " + mask_file);
  }
  return kSuccess;
}

}  // namespace plv::tool
