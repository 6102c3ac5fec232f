#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace plv {

// The look the tips and about windows share: their sans-serif, the coloured bands at the top and
// bottom, plain labels placed where the layout puts them, and the pictures the program carries.

// The layout's pixel sizes at 96 dpi. Body text is the 8-point dialog size, at the pixel size at
// which Liberation Sans keeps every line inside the box the layout gives it.
inline constexpr int kBodyTextPixels = 10;
inline constexpr int kHeadingPixels = 16;  // 12 points

// The light text on the coloured bands.
inline constexpr QColor kBandTextColour{249, 253, 255};

// Liberation Sans (DejaVu Sans where it is missing), at a pixel size so that the fixed layout
// holds whatever the screen's dots per inch.
QFont DialogFont(int pixel_size, bool bold = false);

// The widget's background filled with one colour.
void FillBackground(QWidget& widget, QColor colour);

// A borderless band of one colour, 25 pixels high, across the top or the bottom of the window's
// client area.
QWidget* MakeBand(QWidget& window, const char* name, QColor colour, Qt::Edge edge);

// A transparent label sized to its text, its top left corner at (left, top).
QLabel* MakeLabel(QWidget& parent, const char* name, const QString& text, int left, int top, const QFont& font,
                  QColor colour = Qt::black);

// A picture at (left, top) in a frame of its own size.
QLabel* MakePicture(QWidget& parent, const char* name, const QPixmap& picture, int left, int top);

// A carried GIF picture (artwork_files.h), decoded by the codec registry's GIF decoder; what the
// picture leaves undrawn is transparent.
QPixmap ArtworkPixmap(std::string_view name);

// The program's icon, 32 x 32.
QPixmap ProgramIconPixmap();

// Key preview: the window sees the key events of all its controls before they do, through its
// eventFilter.
void PreviewKeysOf(QWidget& window);

// Puts the window's frame in the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

}  // namespace plv
