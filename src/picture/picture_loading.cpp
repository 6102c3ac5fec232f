/*
 * Puts a picture file into the view's picture layer and turns it grey when the settings ask for
 * it. It then either restores the placement stored in the settings for that same file or centres
 * the picture afresh in the window. The picture size is taken before the placement, because the
 * placement's height depends on it.
 */
#include "picture/picture_loading.h"

#include "app/number_text.h"
#include "app/settings.h"
#include "picture/placement.h"
#include "platform/ascii_case.h"
#include "platform/file_ops.h"
#include "raster/filters.h"
#include "raster/image32.h"

namespace plv {

namespace {

// Any exception from reading or converting the setting goes on to the caller, where
// RestoreStoredPlacement ends the restore.
float StoredFloat(const char* name) { return static_cast<float>(StrToFloat(ReadRegString(SettingsKey, name))); }

// Converts the stored values one by one: those converted before a failure stay in the state.
void RestoreStoredPlacement(TPicturePlacement& placement) {
  try {
    placement.State.ZoomWidth = StoredFloat("S");
    placement.State.AnchorPercentX = StoredFloat("L");
    placement.State.AnchorPercentY = StoredFloat("R");
    const float x = StoredFloat("X");
    const float y = StoredFloat("Y");
    // X and Y are converted before anything is drawn, so a bad one leaves the layer where it was.
    // A successful draw writes all five values back to the settings.
    placement.DrawLayerZero(x, y);
  } catch (...) {
    // A placement that cannot be restored is ignored: the picture keeps its layer's rectangle.
  }
}

}  // namespace

void LoadPictureBitmap(TBitmap32& bitmap, const std::string& FileName, bool Grey) {
  bitmap.LoadFromFile(FileName);
  if (Grey) ColorToGrayscale(&bitmap, &bitmap, false);
}

void LoadImage(TPicturePlacement& Placement, TPictureHost& Host, const std::string& FileName) {
  TBitmapLayer* layer = PictureLayer(Placement.View());
  if (!IsRegularFile(FileName) || layer == nullptr) return;
  TBitmap32& bitmap = layer->Bitmap();
  bitmap.LoadFromFile(FileName);
  const bool grey = ReadRegString(SettingsKey, "BW") == "T";
  if (grey) ColorToGrayscale(&bitmap, &bitmap, false);
  Host.CheckBlackAndWhite(grey);
  // The size is read after the grey conversion, from the bitmap just loaded, so PlacedLocation's
  // height ratio fits this picture and not the previous one.
  Placement.State.PictureWidth = static_cast<float>(bitmap.Width());
  Placement.State.PictureHeight = static_cast<float>(bitmap.Height());
  if (EqualIgnoringAsciiCase(ReadRegString(SettingsKey, "P"), FileName)) {
    RestoreStoredPlacement(Placement);
  } else {
    Placement.ResetImagePosition(Host.WindowWidth(), Host.WindowHeight());
  }
}

}  // namespace plv
