#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "codecs/dib.h"
#include "platform/pixels.h"

namespace plv {

// The GDI objects a metafile creates, selects and deletes, as the player keeps them.

// A COLORREF 0x00BBGGRR as an opaque TColor32. Palette-relative values keep their RGB bytes.
constexpr TColor32 ColorFromColorRef(std::uint32_t ref) {
  return 0xFF000000u | ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

enum TPenStyle : std::uint32_t {
  psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psNull = 5, psInsideFrame = 6,
  psUserStyle = 7, psAlternate = 8,
};
constexpr std::uint32_t kPenStyleMask = 0x0F;
constexpr std::uint32_t kPenEndCapMask = 0x0F00;  // round 0, square 0x100, flat 0x200
constexpr std::uint32_t kPenJoinMask = 0xF000;    // round 0, bevel 0x1000, miter 0x2000
constexpr std::uint32_t kPenGeometric = 0x10000;

struct TGdiPen {
  std::uint32_t Style = psSolid;  // the whole style word: style, end cap, join, geometric flag
  double Width = 0;               // logical units; cosmetic pens are one device pixel wide
  bool Cosmetic = true;
  TColor32 Color = clBlack32;
  std::vector<double> Dashes;  // user style entries (logical units for geometric pens)

  std::uint32_t Kind() const { return Style & kPenStyleMask; }
};

enum TBrushStyle : std::uint32_t { bsSolid = 0, bsNull = 1, bsHatched = 2, bsPattern = 3, bsDibPattern = 5, bsDibPatternPt = 6 };

struct TGdiBrush {
  std::uint32_t Style = bsSolid;
  TColor32 Color = clWhite32;
  std::uint32_t Hatch = 0;
  std::shared_ptr<const TDib> Pattern;  // for pattern brushes

  // A pattern brush that has its bitmap; one without paints its colour.
  bool HasPattern() const {
    return (Style == bsPattern || Style == bsDibPattern || Style == bsDibPatternPt) && Pattern && !Pattern->pixels.empty();
  }
};

struct TGdiFont {
  double Height = 0;  // logical units; negative: character height, positive: cell height
  double Width = 0;   // average character width in logical units; 0: the font's own
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint8_t CharSet = 0;
  std::string Face;  // UTF-8
};

// A rectangle in logical units with doubles (left, top, right, bottom).
struct TRectD {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Regions created by WMF records, in logical units.
struct TGdiRegion {
  std::vector<TRectD> Rects;
};

// Palettes and anything else the player does not use still take a slot of the object table.
struct TGdiPlaceholder {};

using TGdiObject = std::variant<TGdiPlaceholder, TGdiPen, TGdiBrush, TGdiFont, TGdiRegion>;

// Stock objects of EMF (handle | 0x80000000).
enum TStockObject : std::uint32_t {
  soWhiteBrush = 0, soLtGrayBrush = 1, soGrayBrush = 2, soDkGrayBrush = 3, soBlackBrush = 4, soNullBrush = 5,
  soWhitePen = 6, soBlackPen = 7, soNullPen = 8, soOemFixedFont = 10, soAnsiFixedFont = 11, soAnsiVarFont = 12,
  soSystemFont = 13, soDeviceDefaultFont = 14, soDefaultPalette = 15, soSystemFixedFont = 16, soDefaultGuiFont = 17,
  soDcBrush = 18, soDcPen = 19,
};

}  // namespace plv
