#pragma once

#include <string>

namespace plv {

class TBitmap32;
class TPicturePlacement;

// What loading a picture asks of the window that shows it.
class TPictureHost {
 public:
  virtual ~TPictureHost() = default;
  // The window's current size, for the reset centre.
  virtual int WindowWidth() const = 0;
  virtual int WindowHeight() const = 0;
  // The check marks of the "Black && White" submenu: "Yes" when the picture is grey.
  virtual void CheckBlackAndWhite(bool Grey) = 0;
};

// Decodes a picture file into the bitmap through the format registry (the bitmap keeps its
// MasterAlpha, StretchFilter and DrawMode); grey turns it grey with alpha 255. Raises the
// decoder's error and leaves the bitmap as it was.
void LoadPictureBitmap(TBitmap32& bitmap, const std::string& FileName, bool Grey);

// Puts a picture file into the picture layer: nothing when the file does not exist or the view
// has no layer. Grey when "BW" is exactly "T"; the check marks follow. The stored placement is
// restored when "P" names the same file (ASCII letters compared without case), every error of
// that silently ending the restore; otherwise the picture is centred afresh.
void LoadImage(TPicturePlacement& Placement, TPictureHost& Host, const std::string& FileName);

}  // namespace plv
