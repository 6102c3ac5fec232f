#pragma once

#include <string>

namespace plv {

class TBitmap32;

// Neither side of an imported picture exceeds this.
inline constexpr int kImportedSideLimit = 800;
inline constexpr int kImportedJpegQuality = 85;

struct TPictureSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPictureSize&, const TPictureSize&) = default;
};

// The size the import gives a picture of width x height: its own when neither side exceeds 800;
// otherwise the longer side 800 and the shorter scaled in integer arithmetic, truncated, but at
// least 1 (a picture 1 x 1000 keeps a column instead of vanishing).
TPictureSize ImportedSize(int width, int height);

// The picture as the import stores it, decoded through the format registry: a JPEG turned
// upright by its Exif orientation, then shrunk to ImportedSize with the linear filter (copied
// without blending). A JPEG that must shrink is decoded row by row into the resampler, so the
// whole picture is never in memory; the pixels are those of ImportWholePicture. Raises the
// decoder's error.
void ImportPicture(const std::string& Source, TBitmap32& Picture);
// The same in the plain order: the whole picture decoded, turned, shrunk.
void ImportWholePicture(const std::string& Source, TBitmap32& Picture);

// Encodes the bitmap's colour as a JPEG of that quality and replaces the file with it at once:
// the bytes go to a new file beside it, reach the disk, and are renamed over it, so a failure or
// a crash at any moment leaves the old file whole. True when written; raises the I/O error text.
bool SaveBitmapAsJpeg(const std::string& FileName, int Quality, const TBitmap32& Bitmap);

// Takes the picture as ImportPicture does and stores it at Target as a JPEG of quality 85
// (SaveBitmapAsJpeg). False, with nothing written, when the picture is empty; a picture the codecs
// cannot read raises their error.
bool StorePicture(const std::string& Source, const std::string& Target);

// The import: makes the Images folder and stores the picture (StorePicture). False, with nothing
// written, when the folder cannot be made, Source is no existing file or the picture is empty.
bool CopyAndResize(const std::string& Source, const std::string& Target);

}  // namespace plv
