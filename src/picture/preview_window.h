#pragma once

class QWidget;

namespace plv {

class TBitmap32;

// The preview window "PFrm": an ordinary resizable window owned by `owner`, captioned
// "Pale Lumen Vista", centred on the screen, 320 x 240 at first, holding a black panel "Pnl"
// (a single-line border, 5 pixels of border width) with the view "Img" in it. The view shows a
// copy of `picture` (a snapshot) scaled by one factor to fit and centred, fully opaque whatever
// the picture's master alpha. Closing it only hides it. Shown at once, not modal.
QWidget* PreviewPicture(QWidget& owner, const TBitmap32& picture);

// Destroys owner's preview window, if it has one.
void FreePreviewPicture(QWidget& owner);

// owner's preview window, or nullptr.
QWidget* FindPreviewWindow(const QWidget& owner);

}  // namespace plv
