#include "picture/picture_import.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/program_folders.h"
#include "codecs/jpeg_encoder.h"
#include "codecs/jpeg_rows.h"
#include "codecs/picture_formats.h"
#include "picture/orientation.h"
#include "platform/file_ops.h"
#include "platform/io_error.h"
#include "raster/bitmap32.h"
#include "raster/row_resampler.h"

namespace plv {

namespace {

constexpr mode_t kStoredPictureMode = 0644;

// The length of a file; 0 also when it cannot be known (the decoder then reports why).
std::uintmax_t FileLength(const std::string& name) {
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(name, error);
  return error ? 0 : length;
}

bool IsJpegFile(const std::string& name) {
  const TPictureFormat* format = PictureFormats().FindByExtension(ExtractFileExtension(name));
  return format != nullptr && format->Decoder == &kJpegDecoder;
}

bool NeedsShrinking(int width, int height) { return width > kImportedSideLimit || height > kImportedSideLimit; }

// The shown size of a stored picture of width x height.
TPictureSize ShownSize(TOrientation orientation, int width, int height) {
  return MapOf(orientation).Transposed ? TPictureSize{height, width} : TPictureSize{width, height};
}

// The orientation a JPEG file states; an empty file (an empty picture) states none.
TOrientation JpegFileOrientation(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return TOrientation::Normal;
  return ExifOrientation(TJpegRowReader(data).ExifBlock());
}

// Turns the picture upright, then shrinks it to the import's size.
void OrientAndShrink(TBitmap32& picture, TOrientation orientation) {
  if (orientation != TOrientation::Normal) {
    TBitmap32 shown;
    OrientBitmap(picture, orientation, shown);
    picture.Assign(&shown);
  }
  if (!NeedsShrinking(picture.Width(), picture.Height())) return;
  const TPictureSize size = ImportedSize(picture.Width(), picture.Height());
  TBitmap32 shrunk;
  shrunk.SetSize(size.Width, size.Height);
  picture.SetStretchFilter(sfLinear);
  shrunk.SetStretchFilter(sfLinear);
  picture.DrawTo(shrunk, {0, 0, size.Width, size.Height});
  picture.Assign(&shrunk);
}

}  // namespace

TPictureSize ImportedSize(int width, int height) {
  if (!NeedsShrinking(width, height)) return {width, height};
  const auto scaled = [](int side, int longer) {
    return std::max(1, static_cast<int>(static_cast<long long>(side) * kImportedSideLimit / longer));
  };
  if (width == height) return {kImportedSideLimit, kImportedSideLimit};
  if (width < height) return {scaled(width, height), kImportedSideLimit};
  return {kImportedSideLimit, scaled(height, width)};
}

void ImportWholePicture(const std::string& Source, TBitmap32& Picture) {
  TBitmap32 picture;
  picture.LoadFromFile(Source);
  const TOrientation orientation =
      IsJpegFile(Source) ? JpegFileOrientation(ReadWholeFile(Source)) : TOrientation::Normal;
  OrientAndShrink(picture, orientation);
  Picture.Assign(&picture);
}

namespace {

// Takes the picture as the import makes it and hands it to `use`: where the shrink is streamed, its
// own result, which is not copied again.
template <typename Use>
auto WithImportedPicture(const std::string& Source, Use&& use) {
  const auto whole = [&] {
    TBitmap32 picture;
    ImportWholePicture(Source, picture);
    return use(std::as_const(picture));
  };
  // An empty JPEG file is an empty picture, which the plain order handles.
  if (!IsJpegFile(Source) || FileLength(Source) == 0) return whole();
  TJpegRowReader reader(Source);
  const TOrientation orientation = ExifOrientation(reader.ExifBlock());
  const TPictureSize shown = ShownSize(orientation, reader.Width(), reader.Height());
  if (!NeedsShrinking(shown.Width, shown.Height)) return whole();
  const TPictureSize target = ImportedSize(shown.Width, shown.Height);
  const TStoredAxisClusters clusters =
      StoredAxisClusters(orientation, shown.Width, shown.Height, target.Width, target.Height);
  if (!TRowResampler::Supports(clusters.Columns, clusters.Rows)) return whole();

  TRowResampler resampler(clusters.Columns, clusters.Rows, reader.Width(), reader.Height());
  for (int y = 0; y < reader.Height(); ++y) {
    reader.ReadRow(resampler.NextRow());
    resampler.PushRow();
  }
  if (!MapOf(orientation).Transposed) return use(std::as_const(resampler.Result()));
  TBitmap32 upright;
  OrientBitmap(resampler.Result(), TOrientation::Transpose, upright);
  return use(std::as_const(upright));
}

}  // namespace

void ImportPicture(const std::string& Source, TBitmap32& Picture) {
  WithImportedPicture(Source, [&](const TBitmap32& picture) { Picture.Assign(&picture); });
}

bool StorePicture(const std::string& Source, const std::string& Target) {
  return WithImportedPicture(Source, [&](const TBitmap32& picture) {
    return !picture.Empty() && SaveBitmapAsJpeg(Target, kImportedJpegQuality, picture);
  });
}

bool SaveBitmapAsJpeg(const std::string& FileName, int Quality, const TBitmap32& Bitmap) {
  // The encoder reads the colour of the pixels where they are: alpha is not part of the stream.
  const std::vector<std::uint8_t> bytes = EncodeJpeg(Bitmap.Bits(), Bitmap.Width(), Bitmap.Height(), Quality);
  const std::string temp = FileName + "." + std::to_string(getpid()) + ".new";
  const int error = ReplaceFile(FileName, temp, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                kStoredPictureMode, true);
  if (error != 0) RaiseIoErrorFromErrno(error);
  return true;
}

bool CopyAndResize(const std::string& Source, const std::string& Target) {
  if (MakeFolders(ImagesFolder()) != 0 || !IsRegularFile(Source)) return false;
  return StorePicture(Source, Target);
}

}  // namespace plv
