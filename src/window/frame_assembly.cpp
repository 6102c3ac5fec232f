/*
 * Builds a frame's layer stack from an unscrambled archive. AssembleFrame shapes and sizes the
 * host from the outline entry, clears the layers, then calls Wag once for an empty picture layer
 * and once per kFrameLayers entry, so the picture is always layer 0. Each entry is extracted into
 * the shared EntryStream by UnzipToImage, so each load must follow its own extraction.
 */
#include "window/frame_assembly.h"

#include "codecs/bitmap.h"
#include "codecs/decoders.h"
#include "frames/unzip_to_image.h"
#include "raster/filters.h"
#include "raster/image32.h"

namespace plv {

void SetUpFrameView(TImage32& view) {
  view.SetColor(0);  // black
  view.SetBitmapAlign(baCenter);
  view.SetScale(1.0f);
  view.SetScaleMode(smNormal);
  view.Bitmap().SetStretchFilter(sfLinear);
}

void Wag(TImage32& view, const std::string& ArchiveFile, const std::string& EntryBase, std::uint32_t Alpha) {
  TBitmapLayer& layer = view.Layers().Add<TBitmapLayer>();
  TBitmap32& bitmap = layer.Bitmap();
  if (!EntryBase.empty() && UnzipToImage(ArchiveFile, EntryBase + ".bmp") > 0) {
    // The colour bitmap is loaded here because extracting the mask next overwrites the shared
    // stream.
    bitmap.LoadFromStream(EntryStream());
    TBitmap32 mask;
    if (UnzipToImage(ArchiveFile, EntryBase + "t.bmp") > 0) mask.LoadFromStream(EntryStream());
    IntensityToAlpha(&bitmap, &mask);
  }
  bitmap.SetStretchFilter(sfLinear);
  bitmap.SetMasterAlpha(Alpha);
  layer.SetLocation({static_cast<float>(FrameOffsetX), static_cast<float>(FrameOffsetY - 1),
                     static_cast<float>(view.Width()), static_cast<float>(view.Height() + 1)});
  bitmap.SetDrawMode(dmBlend);
}

void AssembleFrame(const std::string& ArchiveFile, TImage32& view, TFrameHost& host,
                   std::unique_ptr<TBitmap>& OutlineBitmap, std::uint32_t& PictureStartAlpha) {
  OutlineBitmap = std::make_unique<TBitmap>();
  // Without the entry the empty bitmap stays, and the region and size come from it.
  if (UnzipToImage(ArchiveFile, "Fo.bmp") > 0) OutlineBitmap = DecodeBmpBitmap(EntryStream().Remaining());

  host.SetWindowRegion(BitmapToRegion(*OutlineBitmap));
  host.SetClientSize(OutlineBitmap->Width() + FrameOffsetX, OutlineBitmap->Height() + FrameOffsetY);

  view.Layers().Clear();
  Wag(view, ArchiveFile, std::string(), PictureStartAlpha);
  // The incoming value applies only to this picture layer; later frame loads start the picture
  // opaque.
  PictureStartAlpha = 255;
  for (const TFrameLayerSpec& frame_layer : kFrameLayers) {
    Wag(view, ArchiveFile, frame_layer.EntryBase, frame_layer.MasterAlpha);
  }
}

}  // namespace plv
