// Placeable Windows metafiles: the 22-byte header that places the picture, the standard WMF
// header, and the playback of the records onto a GDI canvas.
#include <algorithm>
#include <cmath>
#include <optional>

#include "codecs/byte_reader.h"
#include "codecs/metafile/metafile.h"
#include "codecs/metafile/metafile_dib.h"
#include "codecs/metafile/metafile_graphic.h"
#include "codecs/metafile/metafile_text.h"
#include "codecs/metafile/record_fields.h"
#include "codecs/metafile/wmf_records.h"
#include "platform/error.h"

namespace plv {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
// Screen resolution of the platform: logical pixels per inch.
constexpr int kScreenPixelsPerInch = 96;
// A header with 0 units per inch says nothing about the scale: its units are taken as screen
// pixels, so the picture gets the size of its bounding box.
constexpr int kUnitsPerInchWhenZero = kScreenPixelsPerInch;

[[noreturn]] void Invalid() { throw Error("Metafile is not valid"); }

struct TWmfInfo {
  int left = 0, top = 0, right = 0, bottom = 0;
  int inch = 0;
  std::size_t objects = 0;
  std::size_t records = 0;  // offset of the first record
  std::size_t end = 0;      // offset after the last record
};

// Checks both headers and the framing of every record; throws for anything else.
TWmfInfo ReadWmfInfo(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  TWmfInfo info;
  if (bytes.size() < kPlaceableSize + kHeaderSize) Invalid();
  if (in.U32() != kPlaceableKey) Invalid();
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 10; ++i) checksum ^= static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  in.U16();  // handle, 0 in files
  info.left = in.I16();
  info.top = in.I16();
  info.right = in.I16();
  info.bottom = in.I16();
  info.inch = in.U16();
  in.U32();  // reserved
  if (in.U16() != checksum) Invalid();

  const std::uint16_t type = in.U16();
  const std::uint16_t header_words = in.U16();
  in.U16();  // version
  in.U32();  // size in words: often wrong in real files, the records are walked instead
  info.objects = in.U16();
  in.U32();  // largest record
  in.U16();  // unused
  if ((type != 1 && type != 2) || header_words != 9 || !in.Ok()) Invalid();

  info.records = in.Position();
  std::size_t pos = info.records;
  while (bytes.size() - pos >= 6) {
    TByteReader record(bytes.subspan(pos, 6));
    const std::uint64_t words = record.U32();
    const std::uint16_t function = record.U16();
    if (words < 3 || words > (bytes.size() - pos) / 2) Invalid();
    pos += static_cast<std::size_t>(words) * 2;
    if (function == 0) break;  // META_EOF
  }
  info.end = pos;
  if (info.right <= info.left || info.bottom <= info.top) Invalid();
  return info;
}

TRectD ReadRectReversed(TByteReader& r) {  // bottom, right, top, left
  const double bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
  return {left, top, right, bottom};
}

TPointD ReadPointReversed(TByteReader& r) {  // y, x
  const double y = r.I16(), x = r.I16();
  return {x, y};
}

std::vector<TPointD> ReadPoints(TByteReader& r, std::size_t count) {
  std::vector<TPointD> points;
  if (count * 4 > r.Remaining()) return points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = r.I16(), y = r.I16();
    points.push_back({x, y});
  }
  return points;
}

// The fields of each kind of record, read in one step (record_fields.h). A record too short for
// them is skipped; object records take their slot all the same (AddObject).

int ReadWord(TByteReader& r) { return r.U16(); }
int ReadSignedWord(TByteReader& r) { return r.I16(); }
using TWordParams = TFieldParams<int, ReadWord>;
using TSignedWordParams = TFieldParams<int, ReadSignedWord>;
using TPointParams = TFieldParams<TPointD, ReadPointReversed>;
using TRectParams = TFieldParams<TRectD, ReadRectReversed>;

struct TScaleParams {  // SCALEWINDOWEXT, SCALEVIEWPORTEXT
  double xnum = 0, xden = 0, ynum = 0, yden = 0;
  static bool Read(TByteReader& r, TScaleParams& f) {
    f.yden = r.I16();
    f.ynum = r.I16();
    f.xden = r.I16();
    f.xnum = r.I16();
    return r.Ok();
  }
};

struct TArcParams {  // ARC, CHORD, PIE
  TRectD box;
  TPointD start, end;
  static bool Read(TByteReader& r, TArcParams& f) {
    f.end = ReadPointReversed(r);
    f.start = ReadPointReversed(r);
    f.box = ReadRectReversed(r);
    return r.Ok();
  }
};

struct TRoundRectParams {
  TRectD box;
  double width = 0, height = 0;  // of the corners' ellipse
  static bool Read(TByteReader& r, TRoundRectParams& f) {
    f.height = r.I16();
    f.width = r.I16();
    f.box = ReadRectReversed(r);
    return r.Ok();
  }
};

struct TPatBltParams {
  std::uint32_t rop = 0;
  TBlitRect dest;
  static bool Read(TByteReader& r, TPatBltParams& f) {
    f.rop = r.U32();
    f.dest.H = r.I16();
    f.dest.W = r.I16();
    f.dest.Y = r.I16();
    f.dest.X = r.I16();
    return r.Ok();
  }
};

struct TSetPixelParams {
  TColor32 color = 0;
  TPointD point;
  static bool Read(TByteReader& r, TSetPixelParams& f) {
    f.color = ColorFromColorRef(r.U32());
    f.point = ReadPointReversed(r);
    return r.Ok();
  }
};

struct TTextOutParams {
  std::span<const std::uint8_t> bytes;
  TPointD point;
  static bool Read(TByteReader& r, TTextOutParams& f) {
    const std::size_t count = r.U16();
    f.bytes = r.Bytes(count);
    r.Skip(count & 1);
    f.point = ReadPointReversed(r);
    return r.Ok();
  }
};

struct TExtTextOutParams {
  TPointD point;
  std::uint16_t options = 0;
  std::optional<TRectD> box;  // with ETO_OPAQUE or ETO_CLIPPED
  std::span<const std::uint8_t> bytes;
  std::vector<double> dx;  // an advance per byte, when the record has them
  // The text needs its point, options, rectangle and bytes; the pad byte and the advances may be
  // missing.
  static bool Read(TByteReader& r, TExtTextOutParams& f) {
    f.point = ReadPointReversed(r);
    const std::size_t count = static_cast<std::uint16_t>(r.I16());
    f.options = r.U16();
    if ((f.options & (etoOpaque | etoClipped)) != 0) {
      TRectD box;
      box.Left = r.I16();
      box.Top = r.I16();
      box.Right = r.I16();
      box.Bottom = r.I16();
      f.box = box;
    }
    f.bytes = r.Bytes(count);
    if (!r.Ok()) return false;
    r.Skip(count & 1);
    if (r.Ok() && r.Remaining() >= count * 2) {
      for (std::size_t i = 0; i < count; ++i) f.dx.push_back(r.I16());
    }
    return true;
  }
};

struct TPolyParams {  // POLYGON, POLYLINE
  std::vector<TPointD> points;
  static bool Read(TByteReader& r, TPolyParams& f) {
    const std::size_t count = static_cast<std::uint16_t>(r.I16());
    f.points = ReadPoints(r, count);
    return f.points.size() == count;
  }
};

struct TPolyPolygonParams {
  std::vector<std::vector<TPointD>> polygons;
  static bool Read(TByteReader& r, TPolyPolygonParams& f) {
    const std::size_t polygons = r.U16();
    if (polygons * 2 > r.Remaining()) return false;
    std::vector<std::size_t> counts(polygons);
    std::size_t total = 0;
    for (auto& c : counts) total += c = r.U16();
    if (total * 4 > r.Remaining()) return false;
    for (std::size_t c : counts) f.polygons.push_back(ReadPoints(r, c));
    return true;
  }
};

struct TPenParams {  // CREATEPENINDIRECT
  TGdiPen pen;
  static bool Read(TByteReader& r, TPenParams& f) {
    f.pen.Style = r.U16();
    const int width = r.I16();
    r.I16();
    f.pen.Color = ColorFromColorRef(r.U32());
    f.pen.Width = std::abs(width);
    f.pen.Cosmetic = width == 0;
    return r.Ok();
  }
};

struct TBrushParams {  // CREATEBRUSHINDIRECT
  TGdiBrush brush;
  static bool Read(TByteReader& r, TBrushParams& f) {
    f.brush.Style = r.U16();
    f.brush.Color = ColorFromColorRef(r.U32());
    f.brush.Hatch = r.U16();
    // The bitmap of a pattern brush is not in this record.
    if (f.brush.Style == bsPattern || f.brush.Style == bsDibPattern || f.brush.Style == bsDibPatternPt) {
      f.brush.Style = bsSolid;
    }
    return r.Ok();
  }
};

struct TFontParams {  // CREATEFONTINDIRECT
  TGdiFont font;
  static bool Read(TByteReader& r, TFontParams& f) {
    f.font.Height = r.I16();
    f.font.Width = r.I16();
    f.font.Escapement = r.I16();
    r.I16();  // orientation
    f.font.Weight = r.I16();
    f.font.Italic = r.U8() != 0;
    f.font.Underline = r.U8() != 0;
    f.font.StrikeOut = r.U8() != 0;
    f.font.CharSet = r.U8();
    r.Skip(4);  // precisions, quality, pitch and family
    std::vector<std::size_t> first;
    f.font.Face = ToUtf8(DecodeCharSetText(r.Bytes(std::min<std::size_t>(32, r.Remaining())), f.font.CharSet, first));
    return r.Ok();
  }
};

struct TRegionBrushParams {  // FILLREGION: a region and a brush of the object table
  std::size_t region = 0, brush = 0;
  static bool Read(TByteReader& r, TRegionBrushParams& f) {
    f.region = r.U16();
    f.brush = r.U16();
    return r.Ok();
  }
};

struct TFrameRegionParams {
  std::size_t region = 0, brush = 0;
  double width = 0, height = 0;  // of the frame
  static bool Read(TByteReader& r, TFrameRegionParams& f) {
    f.region = r.U16();
    f.brush = r.U16();
    f.height = r.I16();
    f.width = r.I16();
    return r.Ok();
  }
};

// The bitmap records: where the bitmap goes, which part of it, and how.
struct TBlitParams {
  TBlitRect dest;
  TSourceRect src;
  std::uint32_t rop = kSrcCopy;
  std::span<const std::uint8_t> dib;  // empty: no bitmap (a pattern operation)
  bool source_from_bottom = false;    // the source rectangle counts from the bottom row
  TDibColors colors = TDibColors::Rgb;

  static bool ReadDibBitBlt(TByteReader& r, TBlitParams& f) {
    f.rop = r.U32();
    const bool no_bitmap = r.Size() == 18;  // the form without a bitmap has a reserved word
    f.src.Y = r.I16();
    f.src.X = r.I16();
    if (no_bitmap) r.I16();
    ReadDest(r, f);
    f.src.W = f.dest.W;
    f.src.H = f.dest.H;
    if (!no_bitmap) f.dib = r.Bytes(r.Remaining());
    return r.Ok();
  }
  static bool ReadDibStretchBlt(TByteReader& r, TBlitParams& f) {
    f.rop = r.U32();
    const bool no_bitmap = r.Size() == 22;
    ReadSource(r, f);
    if (no_bitmap) r.I16();
    ReadDest(r, f);
    if (!no_bitmap) f.dib = r.Bytes(r.Remaining());
    return r.Ok();
  }
  static bool ReadStretchDib(TByteReader& r, TBlitParams& f) {
    f.rop = r.U32();
    f.colors = DibColorsFromUsage(r.U16());
    ReadSource(r, f);
    ReadDest(r, f);
    f.dib = r.Bytes(r.Remaining());
    f.source_from_bottom = true;
    return r.Ok();
  }
  static bool ReadSetDibToDev(TByteReader& r, TBlitParams& f) {
    f.colors = DibColorsFromUsage(r.U16());
    r.U16();  // scan count
    r.U16();  // start scan
    f.src.Y = r.I16();
    f.src.X = r.I16();
    ReadDest(r, f);
    f.src.W = f.dest.W;
    f.src.H = f.dest.H;
    f.dib = r.Bytes(r.Remaining());
    f.source_from_bottom = true;
    return r.Ok();
  }

 private:
  static void ReadSource(TByteReader& r, TBlitParams& f) {
    f.src.H = r.I16();
    f.src.W = r.I16();
    f.src.Y = r.I16();
    f.src.X = r.I16();
  }
  static void ReadDest(TByteReader& r, TBlitParams& f) {
    f.dest.H = r.I16();
    f.dest.W = r.I16();
    f.dest.Y = r.I16();
    f.dest.X = r.I16();
  }
};

// A region object: a header and scans of (top, bottom) bands with (left, right) pairs. A region
// cut short keeps the rectangles read so far.
TGdiRegion ReadRegion(TByteReader& r) {
  TGdiRegion region;
  r.Skip(10);  // next in chain, object type, object count, region size
  const int scans = r.I16();
  r.I16();     // largest scan
  r.Skip(8);   // bounding rectangle
  for (int s = 0; s < scans && r.Ok() && region.Rects.size() < 100000; ++s) {
    const std::uint16_t count = r.U16();
    const double top = r.I16(), bottom = r.I16();
    for (int i = 0; i + 1 < count && r.Ok(); i += 2) {
      const double left = r.I16(), right = r.I16();
      region.Rects.push_back({left, top, right, bottom});
    }
    r.U16();  // count again
  }
  return region;
}

class TWmfPlayer {
 public:
  TWmfPlayer(const TWmfInfo& info, TGdiCanvas& canvas) : info_(info), canvas_(canvas) {}

  void Play(std::span<const std::uint8_t> bytes) {
    std::size_t pos = info_.records;
    while (pos + 6 <= info_.end && canvas_.WithinBudget()) {
      TByteReader head(bytes.subspan(pos, 6));
      const std::size_t size = static_cast<std::size_t>(head.U32()) * 2;
      const auto type = static_cast<TWmfRecord>(head.U16());
      if (type == TWmfRecord::Eof) break;
      TByteReader params(bytes.subspan(pos + 6, size - 6));
      Record(type, params);
      pos += size;
    }
  }

 private:
  // An object record too short for its fields still takes its slot, so that the objects after it
  // keep their numbers, but as a placeholder.
  template <class T, class Object>
  void AddObject(TByteReader& r, Object T::*member) {
    const auto fields = Decode<T>(r);
    canvas_.AddObject(fields ? TGdiObject{(*fields).*member} : TGdiObject{TGdiPlaceholder{}});
  }

  // DIBCREATEPATTERNBRUSH: a grey brush when its bitmap is not usable.
  void AddDibPatternBrush(TByteReader& r) {
    TGdiBrush brush;
    brush.Style = bsDibPatternPt;
    r.U16();  // style
    const TDibColors colors = DibColorsFromUsage(r.U16());
    auto dib = DecodePackedMetafileDib(r.Bytes(r.Remaining()), colors, canvas_.DibBudget());
    if (dib) {
      brush.Pattern = std::make_shared<const TDib>(std::move(*dib));
    } else {
      brush.Style = bsSolid;
      brush.Color = 0xFF808080;
    }
    canvas_.AddObject(brush);
  }

  // 8-bit text in the code page of the selected font; per-byte advances added up per character.
  void Text(TPointD ref, std::uint32_t options, const TRectD* rect, std::span<const std::uint8_t> bytes,
            const std::vector<double>& byte_dx) {
    std::vector<std::size_t> first;
    const std::u32string text = DecodeCharSetText(bytes, canvas_.FontCharSet(), first);
    canvas_.TextOut(ref, options, rect, text, CharacterAdvances(byte_dx, first));
  }

  void Blit(const TBlitParams& f) {
    std::optional<TDib> image;
    if (!f.dib.empty()) {
      image = DecodePackedMetafileDib(f.dib, f.colors, canvas_.DibBudget());
      if (!image) return;
    }
    TSourceRect src = f.src;
    if (image && f.source_from_bottom && image->bottom_up) src.Y = image->height - f.src.Y - f.src.H;
    canvas_.StretchBlt(f.dest, image ? &*image : nullptr, src, f.rop);
  }

  void FillRegion(const TRegionBrushParams& f) {
    const TGdiRegion* region = canvas_.Object<TGdiRegion>(f.region);
    const TGdiBrush* brush = canvas_.Object<TGdiBrush>(f.brush);
    if (region && brush) canvas_.FillRegion(*region, brush);
  }

  void FrameRegion(const TFrameRegionParams& f) {
    const TGdiRegion* region = canvas_.Object<TGdiRegion>(f.region);
    const TGdiBrush* brush = canvas_.Object<TGdiBrush>(f.brush);
    if (region && brush) canvas_.FrameRegion(*region, *brush, f.width, f.height);
  }

  void Record(TWmfRecord type, TByteReader& r) {
    using R = TWmfRecord;
    TGdiCanvas& c = canvas_;
    switch (type) {
      // Attributes and mapping.
      case R::SetBkColor: if (auto f = Decode<TColorParams>(r)) c.SetBkColor(f->value); break;
      case R::SetTextColor: if (auto f = Decode<TColorParams>(r)) c.SetTextColor(f->value); break;
      case R::SetBkMode: if (auto f = Decode<TWordParams>(r)) c.SetBkMode(f->value); break;
      case R::SetMapMode: if (auto f = Decode<TWordParams>(r)) c.SetMapMode(f->value); break;
      case R::SetRop2: if (auto f = Decode<TWordParams>(r)) c.SetRop2(f->value); break;
      case R::SetPolyFillMode: if (auto f = Decode<TWordParams>(r)) c.SetPolyFillMode(f->value); break;
      case R::SetStretchBltMode: if (auto f = Decode<TWordParams>(r)) c.SetStretchMode(f->value); break;
      case R::SetTextAlign: if (auto f = Decode<TWordParams>(r)) c.SetTextAlign(f->value); break;
      case R::SetTextCharExtra: if (auto f = Decode<TSignedWordParams>(r)) c.SetTextCharExtra(f->value); break;
      case R::SetWindowOrg: if (auto f = Decode<TPointParams>(r)) c.SetWindowOrg(f->value); break;
      case R::SetWindowExt: if (auto f = Decode<TPointParams>(r)) c.SetWindowExt(f->value); break;
      case R::SetViewportOrg: if (auto f = Decode<TPointParams>(r)) c.SetViewportOrg(f->value); break;
      case R::SetViewportExt: if (auto f = Decode<TPointParams>(r)) c.SetViewportExt(f->value); break;
      case R::OffsetWindowOrg: if (auto f = Decode<TPointParams>(r)) c.OffsetWindowOrg(f->value); break;
      case R::OffsetViewportOrg: if (auto f = Decode<TPointParams>(r)) c.OffsetViewportOrg(f->value); break;
      case R::ScaleWindowExt:
        if (auto f = Decode<TScaleParams>(r)) c.ScaleWindowExt(f->xnum, f->xden, f->ynum, f->yden);
        break;
      case R::ScaleViewportExt:
        if (auto f = Decode<TScaleParams>(r)) c.ScaleViewportExt(f->xnum, f->xden, f->ynum, f->yden);
        break;
      case R::SaveDc: c.SaveDC(); break;
      case R::RestoreDc: if (auto f = Decode<TSignedWordParams>(r)) c.RestoreDC(f->value); break;

      // Clipping.
      case R::ExcludeClipRect: if (auto f = Decode<TRectParams>(r)) c.ExcludeClipRect(f->value); break;
      case R::IntersectClipRect: if (auto f = Decode<TRectParams>(r)) c.IntersectClipRect(f->value); break;
      case R::OffsetClipRgn: if (auto f = Decode<TPointParams>(r)) c.OffsetClipRegion(f->value); break;
      case R::SelectClipRegion: if (auto f = Decode<TWordParams>(r)) c.SelectClipRegion(c.Object<TGdiRegion>(f->value)); break;

      // Lines and shapes.
      case R::MoveTo: if (auto f = Decode<TPointParams>(r)) c.MoveTo(f->value); break;
      case R::LineTo: if (auto f = Decode<TPointParams>(r)) c.LineTo(f->value); break;
      case R::Arc: if (auto f = Decode<TArcParams>(r)) c.Arc(f->box, f->start, f->end); break;
      case R::Chord: if (auto f = Decode<TArcParams>(r)) c.Chord(f->box, f->start, f->end); break;
      case R::Pie: if (auto f = Decode<TArcParams>(r)) c.Pie(f->box, f->start, f->end); break;
      case R::Ellipse: if (auto f = Decode<TRectParams>(r)) c.Ellipse(f->value); break;
      case R::Rectangle: if (auto f = Decode<TRectParams>(r)) c.Rectangle(f->value); break;
      case R::RoundRect: if (auto f = Decode<TRoundRectParams>(r)) c.RoundRect(f->box, f->width, f->height); break;
      case R::Polygon: if (auto f = Decode<TPolyParams>(r)) c.Polygon(f->points); break;
      case R::Polyline: if (auto f = Decode<TPolyParams>(r)) c.Polyline(f->points); break;
      case R::PolyPolygon: if (auto f = Decode<TPolyPolygonParams>(r)) c.PolyPolygon(f->polygons); break;
      case R::SetPixel: if (auto f = Decode<TSetPixelParams>(r)) c.SetPixel(f->point, f->color); break;

      // Text.
      case R::TextOut: if (auto f = Decode<TTextOutParams>(r)) Text(f->point, 0, nullptr, f->bytes, {}); break;
      case R::ExtTextOut:
        if (auto f = Decode<TExtTextOutParams>(r)) Text(f->point, f->options, f->box ? &*f->box : nullptr, f->bytes, f->dx);
        break;

      // The object table.
      case R::SelectObject: if (auto f = Decode<TWordParams>(r)) c.SelectObject(f->value); break;
      case R::DeleteObject: if (auto f = Decode<TWordParams>(r)) c.DeleteObject(f->value); break;
      case R::CreatePenIndirect: AddObject(r, &TPenParams::pen); break;
      case R::CreateBrushIndirect: AddObject(r, &TBrushParams::brush); break;
      case R::CreateFontIndirect: AddObject(r, &TFontParams::font); break;
      case R::DibCreatePatternBrush: AddDibPatternBrush(r); break;
      case R::CreatePatternBrush: {  // with a device-dependent bitmap: a grey brush keeps the slot
        TGdiBrush brush;
        brush.Color = 0xFF808080;
        c.AddObject(brush);
        break;
      }
      case R::CreatePalette: c.AddObject(TGdiPlaceholder{}); break;
      case R::CreateRegion: c.AddObject(ReadRegion(r)); break;

      // Regions.
      case R::FillRegion: if (auto f = Decode<TRegionBrushParams>(r)) FillRegion(*f); break;
      case R::FrameRegion: if (auto f = Decode<TFrameRegionParams>(r)) FrameRegion(*f); break;
      case R::InvertRegion:
        if (auto f = Decode<TWordParams>(r)) {
          if (const TGdiRegion* region = c.Object<TGdiRegion>(f->value)) c.InvertRegion(*region);
        }
        break;
      case R::PaintRegion:
        if (auto f = Decode<TWordParams>(r)) {
          if (const TGdiRegion* region = c.Object<TGdiRegion>(f->value)) c.FillRegion(*region, nullptr);
        }
        break;

      // Bitmaps.
      case R::PatBlt: if (auto f = Decode<TPatBltParams>(r)) c.PatBlt(f->dest, f->rop); break;
      case R::DibBitBlt: if (auto f = Decode<TBlitParams, TBlitParams::ReadDibBitBlt>(r)) Blit(*f); break;
      case R::DibStretchBlt: if (auto f = Decode<TBlitParams, TBlitParams::ReadDibStretchBlt>(r)) Blit(*f); break;
      case R::StretchDib: if (auto f = Decode<TBlitParams, TBlitParams::ReadStretchDib>(r)) Blit(*f); break;
      case R::SetDibToDev: if (auto f = Decode<TBlitParams, TBlitParams::ReadSetDibToDev>(r)) Blit(*f); break;
      default: break;  // escapes, palettes, flood fills and the rest change nothing we draw
    }
  }

  const TWmfInfo& info_;
  TGdiCanvas& canvas_;
};

void PlayWmf(std::span<const std::uint8_t> bytes, const TRect& dest, const TCanvasTarget& tile) {
  const TWmfInfo info = ReadWmfInfo(bytes);
  const double box_w = info.right - info.left, box_h = info.bottom - info.top;
  const int inch = info.inch != 0 ? info.inch : kUnitsPerInchWhenZero;
  TCanvasSetup setup = CanvasSetupShowing(
      {double(info.left), double(info.top), double(info.right), double(info.bottom)}, dest);
  setup.DevicePerMmX = setup.DevicePerMmY = inch / 25.4;
  setup.ObjectSlots = info.objects;
  TGdiCanvas canvas(tile, setup);
  // The records' window is mapped onto the bounding box; until they set their own, the window
  // is the bounding box itself.
  canvas.SetMapMode(mmAnisotropic);
  canvas.SetWindowOrg({double(info.left), double(info.top)});
  canvas.SetWindowExt({box_w, box_h});
  canvas.SetViewportOrg({double(info.left), double(info.top)});
  canvas.SetViewportExt({box_w, box_h});
  TWmfPlayer(info, canvas).Play(bytes);
}

}  // namespace

std::unique_ptr<TGraphic> DecodeWmf(std::span<const std::uint8_t> bytes) {
  const TWmfInfo info = ReadWmfInfo(bytes);
  const int inch = info.inch != 0 ? info.inch : kUnitsPerInchWhenZero;
  const std::int64_t width = MulDiv(info.right - info.left, kScreenPixelsPerInch, inch);
  const std::int64_t height = MulDiv(info.bottom - info.top, kScreenPixelsPerInch, inch);
  if (!PictureSizeWithinCap(width, height)) Invalid();
  return std::make_unique<TMetafileGraphic>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + info.end),
                                            static_cast<int>(width), static_cast<int>(height), PlayWmf);
}

}  // namespace plv
