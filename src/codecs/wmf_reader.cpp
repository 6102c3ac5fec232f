// Placeable Windows metafiles: the 22-byte header that places the picture, the standard WMF
// header, and the playback of the records onto a GDI canvas.
#include <algorithm>
#include <cmath>

#include "codecs/byte_reader.h"
#include "codecs/metafile.h"
#include "codecs/metafile_dib.h"
#include "codecs/metafile_graphic.h"
#include "codecs/metafile_text.h"
#include "platform/error.h"

namespace plv {
namespace {

// The value the placeable header's first 32-bit field must hold; anything else is refused as not a
// metafile of this kind.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Placeable header layout: key 4 bytes, handle 2, bounding box 8, units per inch 2, reserved 4 and
// checksum 2.
constexpr std::size_t kPlaceableSize = 22;
// The standard header is 9 words, and ReadWmfInfo refuses any other header size, so the first
// record always starts at offset 40.
constexpr std::size_t kHeaderSize = 18;
// Screen resolution of the platform: logical pixels per inch.
constexpr int kScreenPixelsPerInch = 96;
// A header with 0 units per inch says nothing about the scale: its units are taken as screen
// pixels, so the picture gets the size of its bounding box.
constexpr int kUnitsPerInchWhenZero = kScreenPixelsPerInch;

// Every header or framing failure raises this one message, whichever check failed.
[[noreturn]] void Invalid() { throw Error("Metafile is not valid"); }

// What ReadWmfInfo learns: the bounding box in metafile units, the units per inch (0 when the
// header gives none), the number of object slots and the byte range the records occupy.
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
  // The two headers together take 40 bytes, so shorter data cannot hold them.
  if (bytes.size() < kPlaceableSize + kHeaderSize) Invalid();
  if (in.U32() != kPlaceableKey) Invalid();
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten little-endian 16-bit words before it, from the key through
  // the reserved field. They are taken straight from the bytes, not through the reader.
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
  // Only type 1 or 2 with a header of exactly 9 words passes.
  if ((type != 1 && type != 2) || header_words != 9 || !in.Ok()) Invalid();

  info.records = in.Position();
  std::size_t pos = info.records;
  // Walks the record heads until META_EOF or until fewer than 6 bytes remain. A trailing stub
  // shorter than a head is left outside the records' range.
  while (bytes.size() - pos >= 6) {
    TByteReader record(bytes.subspan(pos, 6));
    const std::uint64_t words = record.U32();
    const std::uint16_t function = record.U16();
    // Each record must hold at least its own 3-word head and fit in the bytes left. With 100 bytes
    // left, a record of 60 words (120 bytes) is refused. This is what lets TWmfPlayer::Play take
    // subspans without further checks.
    if (words < 3 || words > (bytes.size() - pos) / 2) Invalid();
    pos += static_cast<std::size_t>(words) * 2;
    if (function == 0) break;  // META_EOF
  }
  info.end = pos;
  // The box is checked after the walk, and an empty or inverted box is refused because PlayWmf
  // divides by its width and height.
  if (info.right <= info.left || info.bottom <= info.top) Invalid();
  return info;
}

// The rectangle is stored last field first and is returned in left, top, right, bottom order.
TRectD ReadRectReversed(TByteReader& r) {  // bottom, right, top, left
  const double bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
  return {left, top, right, bottom};
}

TPointD ReadPointReversed(TByteReader& r) {  // y, x
  const double y = r.I16(), x = r.I16();
  return {x, y};
}

// Reads count x, y pairs in stored order. If the reader cannot supply all 4 * count bytes it
// returns an empty list, and callers compare its size with count to drop the record.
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

// The face name takes at most 32 bytes. It is decoded in the font's own character set and then
// converted to UTF-8.
TGdiFont ReadFont(TByteReader& r) {
  TGdiFont f;
  f.Height = r.I16();
  f.Width = r.I16();
  f.Escapement = r.I16();
  r.I16();  // orientation
  f.Weight = r.I16();
  f.Italic = r.U8() != 0;
  f.Underline = r.U8() != 0;
  f.StrikeOut = r.U8() != 0;
  f.CharSet = r.U8();
  r.Skip(4);  // precisions, quality, pitch and family
  std::vector<std::size_t> first;
  f.Face = ToUtf8(DecodeCharSetText(r.Bytes(std::min<std::size_t>(32, r.Remaining())), f.CharSet, first));
  return f;
}

// A region object: a header and scans of (top, bottom) bands with (left, right) pairs.
TGdiRegion ReadRegion(TByteReader& r) {
  TGdiRegion region;
  r.Skip(10);  // next in chain, object type, object count, region size
  const int scans = r.I16();
  r.I16();     // largest scan
  r.Skip(8);   // bounding rectangle
  // The scan count comes from the data. The loop also stops once the reader runs out or 100000
  // rectangles are gathered, which bounds the work a bogus count can cause.
  for (int s = 0; s < scans && r.Ok() && region.Rects.size() < 100000; ++s) {
    const std::uint16_t count = r.U16();
    const double top = r.I16(), bottom = r.I16();
    // Each scan lists count coordinates as left, right pairs, giving one rectangle per pair that
    // shares the scan's top and bottom.
    for (int i = 0; i + 1 < count && r.Ok(); i += 2) {
      const double left = r.I16(), right = r.I16();
      region.Rects.push_back({left, top, right, bottom});
    }
    r.U16();  // count again
  }
  return region;
}

// Holds references to the info and the canvas, so both must outlive it, as they do when PlayWmf
// uses it as a temporary.
class TWmfPlayer {
 public:
  TWmfPlayer(const TWmfInfo& info, TGdiCanvas& canvas) : info_(info), canvas_(canvas) {}

  // Precondition: bytes are the ones ReadWmfInfo validated, so every record head between records
  // and end frames a record that fits.
  void Play(std::span<const std::uint8_t> bytes) {
    std::size_t pos = info_.records;
    // Playback stops at META_EOF, at the end of the validated range, or once the canvas reports
    // its budget spent.
    while (pos + 6 <= info_.end && canvas_.WithinBudget()) {
      TByteReader head(bytes.subspan(pos, 6));
      const std::size_t size = static_cast<std::size_t>(head.U32()) * 2;
      const std::uint16_t function = head.U16();
      if (function == 0) break;
      // The parameter reader sees only this record's bytes after its head, so a short record
      // cannot read into the next one.
      TByteReader params(bytes.subspan(pos + 6, size - 6));
      Record(function, params);
      pos += size;
    }
  }

 private:
  // Returns null when the slot is empty or holds another kind of object, so region and brush
  // records that name a wrong slot are skipped.
  const TGdiBrush* BrushAt(std::size_t index) const {
    const TGdiObject* o = canvas_.Object(index);
    return o ? std::get_if<TGdiBrush>(o) : nullptr;
  }
  const TGdiRegion* RegionAt(std::size_t index) const {
    const TGdiObject* o = canvas_.Object(index);
    return o ? std::get_if<TGdiRegion>(o) : nullptr;
  }

  // An object record too short for its fields still takes its slot, so that the objects after
  // it keep their numbers, but as a placeholder.
  void AddObject(const TByteReader& r, TGdiObject object) {
    canvas_.AddObject(r.Ok() ? std::move(object) : TGdiObject{TGdiPlaceholder{}});
  }

  // Decoding fills first with the byte index where each character begins, and the per-byte spacing
  // is summed into per-character spacing. For example, first {0, 2} over 4 bytes with byte_dx {5,
  // 5, 6, 6} gives dx {10, 12}. Sums stop where byte_dx ends, and an empty byte_dx gives no
  // spacing at all.
  void Text(TPointD ref, std::uint32_t options, const TRectD* rect, std::span<const std::uint8_t> bytes,
            const std::vector<double>& byte_dx) {
    std::vector<std::size_t> first;
    const std::u32string text = DecodeCharSetText(bytes, canvas_.FontCharSet(), first);
    std::vector<double> dx;
    if (!byte_dx.empty()) {
      for (std::size_t i = 0; i < first.size(); ++i) {
        const std::size_t end = i + 1 < first.size() ? first[i + 1] : bytes.size();
        double sum = 0;
        for (std::size_t b = first[i]; b < end && b < byte_dx.size(); ++b) sum += byte_dx[b];
        dx.push_back(sum);
      }
    }
    canvas_.TextOut(ref, options, rect, text, dx);
  }

  // An empty dib means the blit has no source image. A dib that fails to decode under the canvas's
  // budget drops the whole record.
  void Blit(const TBlitRect& dest, std::span<const std::uint8_t> dib, const TSourceRect& src, std::uint32_t rop,
            bool from_bottom, TDibColors colors = TDibColors::Rgb) {
    std::optional<TDib> image;
    if (!dib.empty()) {
      image = DecodePackedMetafileDib(dib, colors, canvas_.DibBudget());
      if (!image) return;
    }
    TSourceRect s = src;
    // Records that give the source y from the bottom of a bottom-up DIB have it turned into a
    // top-based row: height 100, y 10 and h 20 give y 70.
    if (image && from_bottom && image->bottom_up) s.Y = image->height - src.Y - src.H;
    canvas_.StretchBlt(dest, image ? &*image : nullptr, s, rop);
  }

  // Each case reads all its fields before acting and calls the canvas only while the reader is Ok,
  // so a record too short for its parameters is ignored. Object records are the exception and
  // still take a slot.
  void Record(std::uint16_t function, TByteReader& r) {
    switch (function) {
      case 0x0201: { const std::uint32_t c = r.U32(); if (r.Ok()) canvas_.SetBkColor(ColorFromColorRef(c)); break; }
      case 0x0102: { const int v = r.U16(); if (r.Ok()) canvas_.SetBkMode(v); break; }
      case 0x0103: { const int v = r.U16(); if (r.Ok()) canvas_.SetMapMode(v); break; }
      case 0x0104: { const int v = r.U16(); if (r.Ok()) canvas_.SetRop2(v); break; }
      case 0x0106: { const int v = r.U16(); if (r.Ok()) canvas_.SetPolyFillMode(v); break; }
      case 0x0107: { const int v = r.U16(); if (r.Ok()) canvas_.SetStretchMode(v); break; }
      case 0x0108: { const int v = r.I16(); if (r.Ok()) canvas_.SetTextCharExtra(v); break; }
      case 0x0209: { const std::uint32_t c = r.U32(); if (r.Ok()) canvas_.SetTextColor(ColorFromColorRef(c)); break; }
      case 0x012E: { const int v = r.U16(); if (r.Ok()) canvas_.SetTextAlign(v); break; }
      case 0x020B: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.SetWindowOrg(p); break; }
      case 0x020C: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.SetWindowExt(p); break; }
      case 0x020D: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.SetViewportOrg(p); break; }
      case 0x020E: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.SetViewportExt(p); break; }
      case 0x020F: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.OffsetWindowOrg(p); break; }
      case 0x0211: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.OffsetViewportOrg(p); break; }
      case 0x0410: case 0x0412: {  // SCALEWINDOWEXT, SCALEVIEWPORTEXT
        // The stored order is y denominator, y numerator, x denominator, x numerator.
        const double yden = r.I16(), ynum = r.I16(), xden = r.I16(), xnum = r.I16();
        if (!r.Ok()) break;
        if (function == 0x0410) canvas_.ScaleWindowExt(xnum, xden, ynum, yden);
        else canvas_.ScaleViewportExt(xnum, xden, ynum, yden);
        break;
      }
      case 0x0213: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.LineTo(p); break; }
      case 0x0214: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.MoveTo(p); break; }
      case 0x0415: { const TRectD b = ReadRectReversed(r); if (r.Ok()) canvas_.ExcludeClipRect(b); break; }
      case 0x0416: { const TRectD b = ReadRectReversed(r); if (r.Ok()) canvas_.IntersectClipRect(b); break; }
      case 0x0220: { const TPointD p = ReadPointReversed(r); if (r.Ok()) canvas_.OffsetClipRegion(p); break; }
      case 0x0817: case 0x0830: case 0x081A: {  // ARC, CHORD, PIE
        // The end point is stored before the start point, and both come before the bounding box.
        const TPointD end = ReadPointReversed(r), start = ReadPointReversed(r);
        const TRectD box = ReadRectReversed(r);
        if (!r.Ok()) break;
        if (function == 0x0817) canvas_.Arc(box, start, end);
        else if (function == 0x0830) canvas_.Chord(box, start, end);
        else canvas_.Pie(box, start, end);
        break;
      }
      case 0x0418: { const TRectD b = ReadRectReversed(r); if (r.Ok()) canvas_.Ellipse(b); break; }
      case 0x041B: { const TRectD b = ReadRectReversed(r); if (r.Ok()) canvas_.Rectangle(b); break; }
      case 0x061C: {
        // The corner height precedes the width, and both precede the rectangle.
        const double h = r.I16(), w = r.I16();
        const TRectD b = ReadRectReversed(r);
        if (r.Ok()) canvas_.RoundRect(b, w, h);
        break;
      }
      case 0x061D: {  // PATBLT
        const std::uint32_t rop = r.U32();
        // The stored order is height, width, y, x, the reverse of what PatBlt takes.
        const double h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
        if (r.Ok()) canvas_.PatBlt({x, y, w, h}, rop);
        break;
      }
      case 0x001E: canvas_.SaveDC(); break;
      case 0x0127: { const int v = r.I16(); if (r.Ok()) canvas_.RestoreDC(v); break; }
      case 0x041F: {
        // Here the colour is stored before the point.
        const TColor32 c = ColorFromColorRef(r.U32());
        const TPointD p = ReadPointReversed(r);
        if (r.Ok()) canvas_.SetPixel(p, c);
        break;
      }
      case 0x0521: {  // TEXTOUT
        const std::size_t count = r.U16();
        const auto bytes = r.Bytes(count);
        // The string is padded to an even length, and the point follows the padding.
        r.Skip(count & 1);
        const TPointD p = ReadPointReversed(r);
        if (r.Ok()) Text(p, 0, nullptr, bytes, {});
        break;
      }
      case 0x0A32: {  // EXTTEXTOUT
        const TPointD p = ReadPointReversed(r);
        // The count is read as a signed word but cast back to 16 bits unsigned, so it ranges from
        // 0 to 65535.
        const std::size_t count = static_cast<std::uint16_t>(r.I16());
        const std::uint16_t options = r.U16();
        TRectD box;
        // The clipping or opaquing rectangle is present only when either flag is set, and it is
        // stored in direct left, top, right, bottom order.
        const bool has_rect = (options & (etoOpaque | etoClipped)) != 0;
        if (has_rect) {
          box.Left = r.I16(); box.Top = r.I16(); box.Right = r.I16(); box.Bottom = r.I16();
        }
        const auto bytes = r.Bytes(count);
        if (!r.Ok()) break;
        r.Skip(count & 1);
        std::vector<double> dx;
        // Spacing is optional: one signed word per byte when the record still holds count words,
        // and an empty list otherwise.
        if (r.Ok() && r.Remaining() >= count * 2) {
          for (std::size_t i = 0; i < count; ++i) dx.push_back(r.I16());
        }
        Text(p, options, has_rect ? &box : nullptr, bytes, dx);
        break;
      }
      case 0x0324: case 0x0325: {  // POLYGON, POLYLINE
        // A count word of 0xFFFF becomes 65535 points needing 262140 bytes. ReadPoints cannot fill
        // that, so the size check below drops the record.
        const std::size_t count = static_cast<std::uint16_t>(r.I16());
        const auto points = ReadPoints(r, count);
        if (points.size() != count) break;
        if (function == 0x0324) canvas_.Polygon(points);
        else canvas_.Polyline(points);
        break;
      }
      case 0x0538: {  // POLYPOLYGON
        const std::size_t polygons = r.U16();
        // Both the count list and the points are checked against the bytes left before anything is
        // allocated, so a bogus count costs no memory. After the second check, every ReadPoints
        // call gets all its points.
        if (polygons * 2 > r.Remaining()) break;
        std::vector<std::size_t> counts(polygons);
        std::size_t total = 0;
        for (auto& c : counts) total += c = r.U16();
        if (total * 4 > r.Remaining()) break;
        std::vector<std::vector<TPointD>> all;
        for (std::size_t c : counts) all.push_back(ReadPoints(r, c));
        canvas_.PolyPolygon(all);
        break;
      }
      case 0x012D: { const std::uint16_t i = r.U16(); if (r.Ok()) canvas_.SelectObject(i); break; }
      case 0x01F0: { const std::uint16_t i = r.U16(); if (r.Ok()) canvas_.DeleteObject(i); break; }
      case 0x02FA: {  // CREATEPENINDIRECT
        TGdiPen pen;
        pen.Style = r.U16();
        // The width is stored as a point whose y is ignored. The absolute x becomes the width, and
        // a width of 0 marks the pen cosmetic.
        const int width = r.I16();
        r.I16();
        pen.Color = ColorFromColorRef(r.U32());
        pen.Width = std::abs(width);
        pen.Cosmetic = width == 0;
        AddObject(r, pen);
        break;
      }
      case 0x02FC: {  // CREATEBRUSHINDIRECT
        TGdiBrush brush;
        brush.Style = r.U16();
        brush.Color = ColorFromColorRef(r.U32());
        brush.Hatch = r.U16();
        // Pattern styles become solid in the record's colour, because this record supplies no
        // pattern bitmap.
        if (brush.Style == bsPattern || brush.Style == bsDibPattern || brush.Style == bsDibPatternPt) brush.Style = bsSolid;
        AddObject(r, brush);
        break;
      }
      case 0x02FB: { TGdiFont font = ReadFont(r); AddObject(r, std::move(font)); break; }
      case 0x0142: {  // DIBCREATEPATTERNBRUSH
        TGdiBrush brush;
        brush.Style = bsDibPatternPt;
        r.U16();  // style
        // Usage 1 means the DIB's colours are palette indices. A DIB that does not decode leaves a
        // grey solid brush, so the slot is still filled.
        const auto usage = r.U16() == 1 ? TDibColors::PaletteIndices : TDibColors::Rgb;
        auto dib = DecodePackedMetafileDib(r.Bytes(r.Remaining()), usage, canvas_.DibBudget());
        if (dib) brush.Pattern = std::make_shared<const TDib>(std::move(*dib));
        else brush.Style = bsSolid, brush.Color = 0xFF808080;
        // The brush is added directly rather than through AddObject, so even a short record yields
        // a brush and not a placeholder.
        canvas_.AddObject(brush);
        break;
      }
      case 0x01F9: {  // CREATEPATTERNBRUSH with a device-dependent bitmap: a grey brush keeps the slot
        TGdiBrush brush;
        brush.Color = 0xFF808080;
        canvas_.AddObject(brush);
        break;
      }
      // Palettes are not drawn, but the placeholder keeps later objects at their numbers.
      case 0x00F7: canvas_.AddObject(TGdiPlaceholder{}); break;  // CREATEPALETTE
      // A truncated region record still yields the rectangles read before the data ran out.
      case 0x06FF: canvas_.AddObject(ReadRegion(r)); break;     // CREATEREGION
      case 0x0228: {  // FILLREGION
        // The region index comes first, then the brush index; if either names a wrong slot, the
        // fill is skipped.
        const TGdiRegion* region = RegionAt(r.U16());
        const TGdiBrush* brush = BrushAt(r.U16());
        if (region && brush && r.Ok()) canvas_.FillRegion(*region, brush);
        break;
      }
      case 0x0429: {  // FRAMEREGION
        const TGdiRegion* region = RegionAt(r.U16());
        const TGdiBrush* brush = BrushAt(r.U16());
        const double h = r.I16(), w = r.I16();
        if (region && brush && r.Ok()) canvas_.FrameRegion(*region, *brush, w, h);
        break;
      }
      case 0x012A: { const TGdiRegion* region = RegionAt(r.U16()); if (region && r.Ok()) canvas_.InvertRegion(*region); break; }
      // Works like FILLREGION but passes no brush.
      case 0x012B: { const TGdiRegion* region = RegionAt(r.U16()); if (region && r.Ok()) canvas_.FillRegion(*region, nullptr); break; }
      case 0x012C: { const std::uint16_t i = r.U16(); if (r.Ok()) canvas_.SelectClipRegion(RegionAt(i)); break; }
      case 0x0940: {  // DIBBITBLT
        const std::uint32_t rop = r.U32();
        // The two forms differ in size. The form without a bitmap is 4 bytes of raster operation
        // plus 7 words, making 18. The bitmap form drops the reserved word and appends the DIB.
        const bool no_bitmap = r.Size() == 18;  // the form without a bitmap has a reserved word
        const double ys = r.I16(), xs = r.I16();
        if (no_bitmap) r.I16();
        const double h = r.I16(), w = r.I16(), yd = r.I16(), xd = r.I16();
        if (!r.Ok()) break;
        // The copy is 1:1, so the source rectangle takes the destination's width and height.
        Blit({xd, yd, w, h}, no_bitmap ? std::span<const std::uint8_t>{} : r.Bytes(r.Remaining()), {xs, ys, w, h}, rop, false);
        break;
      }
      case 0x0B41: {  // DIBSTRETCHBLT
        const std::uint32_t rop = r.U32();
        // 22 bytes is 4 for the raster operation plus 9 words: the source rectangle, the reserved
        // word and the destination rectangle.
        const bool no_bitmap = r.Size() == 22;
        const double hs = r.I16(), ws = r.I16(), ys = r.I16(), xs = r.I16();
        if (no_bitmap) r.I16();
        const double h = r.I16(), w = r.I16(), yd = r.I16(), xd = r.I16();
        if (!r.Ok()) break;
        Blit({xd, yd, w, h}, no_bitmap ? std::span<const std::uint8_t>{} : r.Bytes(r.Remaining()), {xs, ys, ws, hs}, rop, false);
        break;
      }
      case 0x0F43: {  // STRETCHDIB
        const std::uint32_t rop = r.U32();
        const auto colors = r.U16() == 1 ? TDibColors::PaletteIndices : TDibColors::Rgb;
        const double hs = r.I16(), ws = r.I16(), ys = r.I16(), xs = r.I16();
        const double h = r.I16(), w = r.I16(), yd = r.I16(), xd = r.I16();
        if (!r.Ok()) break;
        // Only STRETCHDIB and SETDIBTODEV pass true, which means their source y counts from the
        // bottom of the DIB.
        Blit({xd, yd, w, h}, r.Bytes(r.Remaining()), {xs, ys, ws, hs}, rop, true, colors);
        break;
      }
      case 0x0D33: {  // SETDIBTODEV
        // Usage comes first. The scan count and start scan are read past, and the DIB is always
        // copied 1:1 with kSrcCopy.
        const auto colors = r.U16() == 1 ? TDibColors::PaletteIndices : TDibColors::Rgb;
        r.U16();  // scan count
        r.U16();  // start scan
        const double ys = r.I16(), xs = r.I16(), h = r.I16(), w = r.I16(), yd = r.I16(), xd = r.I16();
        if (!r.Ok()) break;
        Blit({xd, yd, w, h}, r.Bytes(r.Remaining()), {xs, ys, w, h}, kSrcCopy, true, colors);
        break;
      }
      default: break;  // escapes, palettes, flood fills and the rest change nothing we draw
    }
  }

  const TWmfInfo& info_;
  TGdiCanvas& canvas_;
};

// Maps the metafile's bounding box onto dest and plays its records through a GDI canvas that draws
// on tile.
void PlayWmf(std::span<const std::uint8_t> bytes, const TRect& dest, const TCanvasTarget& tile) {
  const TWmfInfo info = ReadWmfInfo(bytes);
  const double box_w = info.right - info.left, box_h = info.bottom - info.top;
  const int inch = info.inch != 0 ? info.inch : kUnitsPerInchWhenZero;
  TCanvasSetup setup;
  const double sx = dest.Width() / box_w, sy = dest.Height() / box_h;
  // Surface x = sx * x + dest.Left - left * sx, so the box's left edge lands on dest.Left. A box 0
  // to 1000 wide drawn into a dest 500 wide at left 10 gives sx 0.5 and puts x 1000 at 510.
  cairo_matrix_init(&setup.DeviceToSurface, sx, 0, 0, sy, dest.Left - info.left * sx, dest.Top - info.top * sy);
  // Device units per millimetre come from the header's units per inch: 1440 gives about 56.7.
  setup.DevicePerMmX = setup.DevicePerMmY = inch / 25.4;
  // Fonts are capped at twice the longer side of dest, kept within 64 to 16384. A 100 by 50 dest
  // gives 200.
  setup.MaxFontPixels = std::clamp(2.0 * std::max(dest.Width(), dest.Height()), 64.0, 16384.0);
  setup.ObjectSlots = info.objects;
  TGdiCanvas canvas(tile, setup);
  // The records' window is mapped onto the bounding box; until they set their own, the window
  // is the bounding box itself.
  canvas.SetMapMode(mmAnisotropic);
  canvas.SetWindowOrg({double(info.left), double(info.top)});
  canvas.SetWindowExt({box_w, box_h});
  // The viewport equals the window, so until records change them, logical units pass unchanged to
  // the device matrix set above.
  canvas.SetViewportOrg({double(info.left), double(info.top)});
  canvas.SetViewportExt({box_w, box_h});
  TWmfPlayer(info, canvas).Play(bytes);
}

}  // namespace

// Reads the headers to size the picture in screen pixels and keeps only the bytes up to the end of
// the records.
std::unique_ptr<TGraphic> DecodeWmf(std::span<const std::uint8_t> bytes) {
  const TWmfInfo info = ReadWmfInfo(bytes);
  const int inch = info.inch != 0 ? info.inch : kUnitsPerInchWhenZero;
  // The width is the box width times 96 over the units per inch, so a box 2880 units wide at 1440
  // per inch is 192 pixels. With 0 units per inch, the box width is used as it stands.
  const std::int64_t width = MulDiv(info.right - info.left, kScreenPixelsPerInch, inch);
  const std::int64_t height = MulDiv(info.bottom - info.top, kScreenPixelsPerInch, inch);
  // Pictures whose area exceeds kMaxMetafilePixels are refused as invalid.
  if (width * height > kMaxMetafilePixels) Invalid();
  // Bytes past the last record are dropped. PlayWmf, handed over to do the drawing, validates the
  // headers again from whatever bytes it is given.
  return std::make_unique<TMetafileGraphic>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + info.end),
                                            static_cast<int>(width), static_cast<int>(height), PlayWmf);
}

}  // namespace plv
