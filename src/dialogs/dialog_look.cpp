/*
 * Helpers for the shared dialog look: fonts, filled backgrounds, coloured bands, and plain labels
 * and pictures at absolute positions, plus key preview and centring. Carried GIFs are decoded into
 * a transparent ARGB32 image before becoming pixmaps, and the PNG icon is loaded by Qt directly.
 */
#include "dialogs/dialog_look.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStringList>

#include "codecs/graphic.h"
#include "dialogs/artwork_files.h"

namespace plv {

namespace {

constexpr int kBandHeight = 25;

}  // namespace

QFont DialogFont(int pixel_size, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  return font;
}

void FillBackground(QWidget& widget, QColor colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, colour);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QWidget* MakeBand(QWidget& window, const char* name, QColor colour, Qt::Edge edge) {
  auto* band = new QWidget(&window);
  band->setObjectName(QLatin1String(name));
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::WindowText, kBandTextColour);
  band->setPalette(palette);
  band->setAutoFillBackground(true);
  // Placed from the window's current size, so the window must already have its final size; for a
  // height of 394 the bottom band sits at y = 369.
  const int top = edge == Qt::TopEdge ? 0 : window.height() - kBandHeight;
  band->setGeometry(0, top, window.width(), kBandHeight);
  return band;
}

QLabel* MakeLabel(QWidget& parent, const char* name, const QString& text, int left, int top, const QFont& font,
                  QColor colour) {
  auto* label = new QLabel(text, &parent);
  label->setObjectName(QLatin1String(name));
  // Plain text, so names or paths that contain markup characters are shown literally.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setContentsMargins(0, 0, 0, 0);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(left, top);
  // Sized to the text given now; a label whose text is set later needs adjustSize again, as the
  // about window does.
  label->adjustSize();
  return label;
}

QLabel* MakePicture(QWidget& parent, const char* name, const QPixmap& picture, int left, int top) {
  auto* label = new QLabel(&parent);
  label->setObjectName(QLatin1String(name));
  label->setPixmap(picture);
  // A null pixmap gives a 0 x 0 frame, so a caller that sets the picture later must size the label
  // itself, as the about window does with its 32 x 32 icon.
  label->setGeometry(left, top, picture.width(), picture.height());
  return label;
}

QPixmap ArtworkPixmap(std::string_view name) {
  const std::unique_ptr<TGraphic> picture = DecodeArtworkGif(name);
  QImage image(picture->Width(), picture->Height(), QImage::Format_ARGB32);
  // Cleared first, so pixels the GIF leaves undrawn stay transparent instead of holding whatever
  // the new buffer contained.
  image.fill(Qt::transparent);
  // Format_ARGB32 holds 0xAARRGGBB words, as TColor32 does, in rows without padding.
  const TPixelSurface surface{reinterpret_cast<TColor32*>(image.bits()), image.width(), image.height()};
  picture->Draw(surface, TRect{0, 0, image.width(), image.height()});
  return QPixmap::fromImage(image);
}

QPixmap ProgramIconPixmap() {
  const std::span<const std::uint8_t> png = ArtworkFile(kProgramIconPng);
  QPixmap icon;
  icon.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
  return icon;
}

void PreviewKeysOf(QWidget& window) {
  // Only the children that exist now get the filter; controls added later bypass key preview.
  for (QWidget* control : window.findChildren<QWidget*>()) control->installEventFilter(&window);
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  // With no screen at all, the window stays where it is.
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // The frame's size is known only once the window manager has framed it; the client's stands in.
  window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

}  // namespace plv
