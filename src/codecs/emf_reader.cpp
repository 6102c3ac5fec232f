// Enhanced metafiles: the header with its frame and reference device, and the playback of the
// records onto a GDI canvas.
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

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
// The fixed header is 88 bytes: type and size (8), bounds (16), frame (16), signature, version,
// total size and record count (16), handle count and reserved (4), description and palette fields
// (12), then the device size (8) and millimetre size (8).
constexpr std::size_t kMinHeaderSize = 88;
// Upper bound on the object-table size taken from the header's 16-bit handle count, so the canvas
// never allocates more slots than this.
constexpr std::size_t kMaxObjectSlots = 65536;

// Every structural failure in header parsing or sizing ends here, so a file is either accepted
// whole or rejected with a single error.
[[noreturn]] void Invalid() { throw Error("Metafile is not valid"); }

// Header values kept after validation. DecodeEmf uses them to size the graphic and to decide how
// many bytes to copy, and TEmfPlayer uses end to know where playback stops.
struct TEmfInfo {
  std::int32_t frame[4] = {};  // left, top, right, bottom in 0.01 mm
  std::int32_t device[2] = {};  // reference device in pixels
  std::int32_t millimeters[2] = {};
  std::size_t objects = 0;
  std::size_t end = 0;    // offset after the last record
  std::size_t total = 0;  // the size the header states
};

// Reads the fixed header, checks it, then walks the chain of record sizes up to the EOF record.
// Any record whose size breaks the chain rejects the whole file, so playback can later trust every
// record size below end.
TEmfInfo ReadEmfInfo(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  TEmfInfo info;
  // The size test comes before any read, so all 88 header bytes exist; the reader's Ok flag is
  // still tested once after all fields are read.
  if (bytes.size() < kMinHeaderSize) Invalid();
  const std::uint32_t type = in.U32();
  const std::uint32_t header_size = in.U32();
  in.Skip(16);  // bounds
  for (auto& v : info.frame) v = in.I32();
  const std::uint32_t signature = in.U32();
  in.U32();  // version
  const std::uint32_t total = in.U32();
  in.U32();  // record count
  // The 16-bit handle count becomes the number of object slots the canvas allocates.
  info.objects = std::min<std::size_t>(in.U16(), kMaxObjectSlots);
  in.U16();  // reserved
  in.Skip(12);  // description length and offset, palette entries
  info.device[0] = in.I32();
  info.device[1] = in.I32();
  info.millimeters[0] = in.I32();
  info.millimeters[1] = in.I32();
  // Validation waits until every field is read, so a single Ok test covers all of the reads above.
  if (!in.Ok() || type != kEmrHeader || signature != kEmfSignature) Invalid();
  // The first record starts at header_size, so it must be 4-aligned, no smaller than the fixed
  // header and inside the buffer.
  if (header_size < kMinHeaderSize || header_size % 4 != 0 || header_size > bytes.size()) Invalid();
  // total may be smaller than the buffer; bytes past total are never walked or copied.
  if (total < header_size || total > bytes.size()) Invalid();
  // All four values are divisors later, in FramePixels and in PlayEmf's per-millimetre scale, so
  // zero or negative values are rejected here.
  if (info.device[0] <= 0 || info.device[1] <= 0 || info.millimeters[0] <= 0 || info.millimeters[1] <= 0) Invalid();
  // The difference is taken in 64 bits because right minus left can exceed the int32 range, for
  // example when left is -2^31 and right is 2^31-1.
  if (std::int64_t{info.frame[2]} - info.frame[0] <= 0 || std::int64_t{info.frame[3]} - info.frame[1] <= 0) Invalid();

  std::size_t pos = header_size;
  // pos never passes total, because every accepted record size is at most total - pos, so this
  // subtraction cannot wrap. Fewer than 8 trailing bytes end the walk.
  while (total - pos >= 8) {
    TByteReader record(bytes.subspan(pos, 8));
    const std::uint32_t rtype = record.U32();
    const std::uint32_t size = record.U32();
    // Each record must be at least its own 8-byte type-and-size prefix and 4-aligned. For example,
    // with a 108-byte header and one 20-byte EOF record, pos goes from 108 to 128.
    if (size < 8 || size % 4 != 0 || size > total - pos) Invalid();
    pos += size;
    // The EOF record is included in end, and anything after it is ignored.
    if (rtype == kEmrEof) break;
  }
  // end can be less than total when EOF comes early or when fewer than 8 bytes trail; Play stops
  // at end.
  info.end = pos;
  info.total = total;
  return info;
}

// Frame size in reference-device pixels: 0.01 mm units at device pixels per millimetre.
std::int64_t FramePixels(std::int64_t hundredths_of_mm, std::int32_t device, std::int32_t millimeters) {
  // Multiplies before dividing, so no precision is lost. For example, a 21000-unit frame (210 mm)
  // on a device of 1920 pixels over 480 mm gives 21000 * 1920 / 48000 = 840 pixels.
  return MulDiv(hundredths_of_mm, device, std::int64_t{millimeters} * 100);
}

TRectD ReadRect(TByteReader& r) {
  // Each signed 32-bit field widens to double in the order left, top, right, bottom; nothing is
  // normalized here.
  const double left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
  return {left, top, right, bottom};
}

TPointD ReadPoint(TByteReader& r) {
  const double x = r.I32(), y = r.I32();
  return {x, y};
}

// small selects 16-bit coordinate pairs (4 bytes per point) instead of 32-bit ones (8 bytes). The
// count is checked against the remaining bytes before reserve, so a forged count cannot force a
// huge allocation. A shortfall returns an empty vector, and callers compare its size with the
// count they asked for.
std::vector<TPointD> ReadPoints(TByteReader& r, std::size_t count, bool small) {
  std::vector<TPointD> points;
  if (count > r.Remaining() / (small ? 4 : 8)) return points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (small) {
      const double x = r.I16(), y = r.I16();
      points.push_back({x, y});
    } else {
      points.push_back(ReadPoint(r));
    }
  }
  return points;
}

// RGNDATA: a 32-byte header (size, type, count, region size, bounds) and count rectangles.
std::vector<TRectD> ReadRegionData(TByteReader& r, std::size_t size) {
  std::vector<TRectD> rects;
  TByteReader data(r.Bytes(size));
  if (!data.Ok() || size < 32) return rects;
  data.U32();
  data.U32();
  const std::size_t count = data.U32();
  data.Skip(20);
  // Each rectangle takes 16 bytes, so a count larger than the remaining data yields no rectangles
  // instead of a partial list.
  if (count > data.Remaining() / 16) return rects;
  for (std::size_t i = 0; i < count; ++i) rects.push_back(ReadRect(data));
  return rects;
}

// Replays records from the end of the header to info.end, turning each into TGdiCanvas calls. It
// holds references only, so the TEmfInfo and the canvas must outlive the player.
class TEmfPlayer {
 public:
  TEmfPlayer(const TEmfInfo& info, TGdiCanvas& canvas) : info_(info), canvas_(canvas) {}

  void Play(std::span<const std::uint8_t> bytes) {
    TByteReader head(bytes);
    // Offset 4 holds the header size, which ReadEmfInfo has already checked, so the first record
    // starts there.
    head.Seek(4);
    std::size_t pos = head.U32();
    // The same bytes passed ReadEmfInfo, so each size read here keeps the record inside the
    // buffer. The canvas budget test stops playback once drawing has cost too much.
    while (pos + 8 <= info_.end && canvas_.WithinBudget()) {
      TByteReader h(bytes.subspan(pos, 8));
      const std::uint32_t type = h.U32();
      const std::size_t size = h.U32();
      if (type == kEmrEof) break;
      // Each record gets a reader limited to its own bytes, so a handler that reads past its
      // record fails the Ok test instead of reading into the next record. Seek(8) skips type and
      // size, so handlers start at the first parameter.
      TByteReader record(bytes.subspan(pos, size));
      record.Seek(8);
      Record(type, record);
      pos += size;
    }
  }

 private:
  // Offsets and sizes are relative to the start of the record. Usage 1 marks colour tables of
  // palette indices; any other usage is treated as RGB. Without header bytes there is nothing to
  // decode.
  std::optional<TDib> Dib(const TByteReader& record, std::uint32_t usage, std::uint32_t off_bmi, std::uint32_t cb_bmi,
                          std::uint32_t off_bits, std::uint32_t cb_bits) {
    const auto bmi = record.Slice(off_bmi, cb_bmi);
    const auto bits = record.Slice(off_bits, cb_bits);
    if (bmi.empty()) return std::nullopt;
    return DecodeMetafileDib(bmi, bits, usage == 1 ? TDibColors::PaletteIndices : TDibColors::Rgb, canvas_.DibBudget());
  }

  // emrtext is the offset of the text structure from the start of the record. A fresh reader over
  // the whole record makes Seek absolute, so the same routine serves both single-string records
  // and each entry of a multi-string record.
  void Text(TByteReader& record, std::size_t emrtext, bool wide) {
    TByteReader r(record.Data());
    r.Seek(emrtext);
    const TPointD ref = ReadPoint(r);
    const std::size_t chars = r.U32();
    const std::uint32_t off_string = r.U32();
    const std::uint32_t options = r.U32();
    const TRectD box = ReadRect(r);
    const std::uint32_t off_dx = r.U32();
    // chars is bounded by the record size, which keeps chars * per * 4 well inside size_t.
    if (!r.Ok() || chars > record.Size()) return;
    const auto raw = record.Slice(off_string, chars * (wide ? 2 : 1));
    // Slice can return a shorter span at the end of the record; the text is dropped unless all of
    // its code units are present.
    if (raw.size() != chars * (wide ? 2 : 1)) return;
    std::vector<std::size_t> first;
    // first receives, for each decoded character, the index of its first code unit; it is used
    // below to sum advances per character.
    const std::u32string text = wide ? DecodeUtf16Text(raw, first) : DecodeCharSetText(raw, canvas_.FontCharSet(), first);
    // Advances: one per code unit (two with ETO_PDY: dx and dy), summed per character.
    const std::size_t per = (options & etoPdy) ? 2 : 1;
    // Filled only when the whole advance array is present. Otherwise dx stays empty and the canvas
    // spaces the text itself.
    std::vector<double> unit_dx;
    const auto dx_bytes = off_dx != 0 ? record.Slice(off_dx, chars * per * 4) : std::span<const std::uint8_t>{};
    if (dx_bytes.size() == chars * per * 4) {
      TByteReader d(dx_bytes);
      for (std::size_t i = 0; i < chars; ++i) {
        unit_dx.push_back(d.I32());
        // With the dy flag each code unit has a dx, dy pair; only dx is kept.
        if (per == 2) d.I32();
      }
    }
    std::vector<double> dx;
    if (!unit_dx.empty()) {
      // Sums the advances of the code units that make up each character. For example, UTF-16 text
      // of three units whose first two form a surrogate pair has first = {0, 2}, giving dx = {u0 +
      // u1, u2}.
      for (std::size_t i = 0; i < first.size(); ++i) {
        const std::size_t end = i + 1 < first.size() ? first[i + 1] : chars;
        double sum = 0;
        for (std::size_t u = first[i]; u < end; ++u) sum += unit_dx[u];
        dx.push_back(sum);
      }
    }
    // The box is passed only when the opaque or clipped option asks for it and it has positive
    // width and height.
    const bool has_rect = (options & (etoOpaque | etoClipped)) != 0 && box.Right > box.Left && box.Bottom > box.Top;
    canvas_.TextOut(ref, options, has_rect ? &box : nullptr, text, dx);
  }

  // Reads the fields in their stored order. The four skipped bytes follow the charset, and the
  // face name is read as at most 64 bytes of UTF-16.
  TGdiFont ReadFont(TByteReader& r) {
    TGdiFont f;
    f.Height = r.I32();
    f.Width = r.I32();
    f.Escapement = r.I32();
    r.I32();  // orientation
    f.Weight = r.I32();
    f.Italic = r.U8() != 0;
    f.Underline = r.U8() != 0;
    f.StrikeOut = r.U8() != 0;
    f.CharSet = r.U8();
    r.Skip(4);
    std::vector<std::size_t> first;
    f.Face = ToUtf8(DecodeUtf16Text(r.Bytes(std::min<std::size_t>(64, r.Remaining())), first));
    return f;
  }

  // Returns null for an empty slot and for a slot that holds something other than a brush.
  const TGdiBrush* BrushAt(std::size_t index) const {
    const TGdiObject* o = canvas_.Object(index);
    return o ? std::get_if<TGdiBrush>(o) : nullptr;
  }

  // Bounds are skipped. The 32-bit and 16-bit variants of each record share one canvas call, for
  // example types 3 and 86 both draw a polygon. An empty or truncated point list draws nothing.
  void Polys(std::uint32_t type, TByteReader& r, bool small) {
    r.Skip(16);  // bounds
    const std::size_t count = r.U32();
    const auto points = ReadPoints(r, count, small);
    if (points.size() != count || count == 0) return;
    switch (type) {
      case 2: case 85: canvas_.PolyBezier(points); break;
      case 3: case 86: canvas_.Polygon(points); break;
      case 4: case 87: canvas_.Polyline(points); break;
      case 5: case 88: canvas_.PolyBezierTo(points); break;
      case 6: case 89: canvas_.PolylineTo(points); break;
      default: break;
    }
  }

  // Reads the per-figure counts, then all points. For example, polys = 2 and total = 5 with counts
  // {3, 2} reads five points into two figures; if the counts do not add up to total, the record is
  // skipped.
  void PolyPolys(std::uint32_t type, TByteReader& r, bool small) {
    r.Skip(16);
    const std::size_t polys = r.U32();
    const std::size_t total = r.U32();
    // Each count takes 4 bytes, so a count of figures larger than the remaining data is rejected
    // before the vector is sized.
    if (polys > r.Remaining() / 4) return;
    std::vector<std::size_t> counts(polys);
    std::size_t sum = 0;
    for (auto& c : counts) {
      c = r.U32();
      if (c > total) return;
      sum += c;
    }
    // Points are checked against the remaining bytes in one step, so each ReadPoints call below
    // gets its full count.
    if (sum != total || total > r.Remaining() / (small ? 4 : 8)) return;
    std::vector<std::vector<TPointD>> all;
    all.reserve(polys);
    for (std::size_t c : counts) all.push_back(ReadPoints(r, c, small));
    // Types 7 and 90 are open polylines; 8 and 91 are closed polygons.
    if (type == 7 || type == 90) canvas_.PolyPolyline(all);
    else canvas_.PolyPolygon(all);
  }

  // Most cases read every parameter first and act only if the reader is still Ok, so a truncated
  // record is skipped without partial effect. Unknown types fall to the default and are ignored.
  void Record(std::uint32_t type, TByteReader& r) {
    switch (type) {
      case 2: case 3: case 4: case 5: case 6: Polys(type, r, false); break;
      case 85: case 86: case 87: case 88: case 89: Polys(type, r, true); break;
      case 7: case 8: PolyPolys(type, r, false); break;
      case 90: case 91: PolyPolys(type, r, true); break;
      case 9: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.SetWindowExt(p); break; }
      case 10: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.SetWindowOrg(p); break; }
      case 11: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.SetViewportExt(p); break; }
      case 12: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.SetViewportOrg(p); break; }
      case 13: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.SetBrushOrg(p); break; }
      case 15: {
        const TPointD p = ReadPoint(r);
        const TColor32 c = ColorFromColorRef(r.U32());
        if (r.Ok()) canvas_.SetPixel(p, c);
        break;
      }
      // The value is passed through as read; the canvas ignores modes outside its range.
      case 17: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetMapMode(v); break; }
      case 18: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetBkMode(v); break; }
      case 19: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetPolyFillMode(v); break; }
      case 20: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetRop2(v); break; }
      case 21: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetStretchMode(v); break; }
      case 22: { const std::uint32_t v = r.U32(); if (r.Ok()) canvas_.SetTextAlign(v); break; }
      case 24: { const std::uint32_t c = r.U32(); if (r.Ok()) canvas_.SetTextColor(ColorFromColorRef(c)); break; }
      case 25: { const std::uint32_t c = r.U32(); if (r.Ok()) canvas_.SetBkColor(ColorFromColorRef(c)); break; }
      case 26: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.OffsetClipRegion(p); break; }
      case 27: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.MoveTo(p); break; }
      case 29: { const TRectD b = ReadRect(r); if (r.Ok()) canvas_.ExcludeClipRect(b); break; }
      case 30: { const TRectD b = ReadRect(r); if (r.Ok()) canvas_.IntersectClipRect(b); break; }
      case 31: case 32: {
        // Numerator and denominator pairs for x and y. The canvas ignores a zero denominator.
        const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
        if (!r.Ok()) break;
        if (type == 31) canvas_.ScaleViewportExt(xn, xd, yn, yd);
        else canvas_.ScaleWindowExt(xn, xd, yn, yd);
        break;
      }
      case 33: canvas_.SaveDC(); break;
      // Negative values count back from the most recent save, positive values count saves from 1;
      // see RestoreDC.
      case 34: { const std::int32_t n = r.I32(); if (r.Ok()) canvas_.RestoreDC(n); break; }
      case 35: case 36: {
        double m[6];
        // Six 32-bit floats in the order xx, yx, xy, yy, dx, dy, as cairo_matrix_t lays them out.
        for (double& v : m) v = r.F32();
        const std::uint32_t mode = type == 36 ? r.U32() : 4;
        if (!r.Ok()) break;
        if (type == 35) canvas_.SetWorldTransform(m);
        else canvas_.ModifyWorldTransform(m, mode);
        break;
      }
      case 37: {
        const std::uint32_t index = r.U32();
        if (!r.Ok()) break;
        // A set high bit marks a stock object, and the low 31 bits give its stock id; otherwise
        // the value indexes the object table.
        if (index & 0x80000000u) canvas_.SelectStockObject(index & 0x7FFFFFFFu);
        else canvas_.SelectObject(index);
        break;
      }
      case 40: { const std::uint32_t index = r.U32(); if (r.Ok()) canvas_.DeleteObject(index); break; }
      // After the index come the style, the x width, a second width field that is skipped, and the
      // colour. A width of zero makes a cosmetic pen; a negative width is taken by magnitude.
      case 38: {  // CREATEPEN
        const std::uint32_t index = r.U32();
        TGdiPen pen;
        pen.Style = r.U32();
        const std::int32_t width = r.I32();
        r.I32();
        pen.Color = ColorFromColorRef(r.U32());
        pen.Width = std::fabs(double(width));
        pen.Cosmetic = width == 0;
        if (r.Ok()) canvas_.PutObject(index, pen);
        break;
      }
      case 95: {  // EXTCREATEPEN
        const std::uint32_t index = r.U32();
        r.Skip(16);  // the brush bitmap of hatched or patterned pens is not used
        TGdiPen pen;
        pen.Style = r.U32();
        const std::uint32_t width = r.U32();
        const std::uint32_t brush_style = r.U32();
        pen.Color = ColorFromColorRef(r.U32());
        r.U32();  // hatch
        const std::size_t entries = r.U32();
        if (!r.Ok()) break;
        // At most 16 dash entries are kept, and no more than the record still holds. For example,
        // 20 declared entries with 12 bytes left give three dashes.
        for (std::size_t i = 0; i < entries && i < 16 && r.Remaining() >= 4; ++i) pen.Dashes.push_back(r.U32());
        // The geometric flag in the style decides cosmetic versus geometric; a cosmetic pen's
        // width is not used for drawing.
        pen.Cosmetic = (pen.Style & kPenGeometric) == 0;
        pen.Width = pen.Cosmetic ? 0 : width;
        // A pen whose brush is null draws nothing, so its line style bits are replaced with the
        // null style and the other style bits are kept.
        if (brush_style == bsNull) pen.Style = (pen.Style & ~kPenStyleMask) | psNull;
        canvas_.PutObject(index, pen);
        break;
      }
      case 39: {  // CREATEBRUSHINDIRECT
        const std::uint32_t index = r.U32();
        TGdiBrush brush;
        brush.Style = r.U32();
        brush.Color = ColorFromColorRef(r.U32());
        brush.Hatch = r.U32();
        // Every style other than null and hatched collapses to solid, so pattern styles from this
        // record paint with the brush colour.
        if (brush.Style != bsNull && brush.Style != bsHatched) brush.Style = bsSolid;
        if (r.Ok()) canvas_.PutObject(index, brush);
        break;
      }
      case 93: case 94: {  // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
        const std::uint32_t index = r.U32();
        const std::uint32_t usage = r.U32();
        const std::uint32_t off_bmi = r.U32(), cb_bmi = r.U32(), off_bits = r.U32(), cb_bits = r.U32();
        if (!r.Ok()) break;
        TGdiBrush brush;
        auto dib = Dib(r, usage, off_bmi, cb_bmi, off_bits, cb_bits);
        if (dib) {
          brush.Style = bsDibPatternPt;
          // The monochrome flag makes the canvas paint black pattern pixels in the text colour and
          // all others in the background colour.
          if (type == 93) dib->monochrome = true;
          brush.Pattern = std::make_shared<const TDib>(std::move(*dib));
        } else {
          // A pattern that fails to decode leaves a brush of the default style in mid-grey, so the
          // slot still holds a brush.
          brush.Color = 0xFF808080;
        }
        canvas_.PutObject(index, brush);
        break;
      }
      case 82: {  // EXTCREATEFONTINDIRECTW
        const std::uint32_t index = r.U32();
        TGdiFont font = ReadFont(r);
        if (r.Ok()) canvas_.PutObject(index, font);
        break;
      }
      // Stores a placeholder, so the slot is occupied; selecting it later matches no object kind
      // and changes nothing.
      case 49: { const std::uint32_t index = r.U32(); if (r.Ok()) canvas_.PutObject(index, TGdiPlaceholder{}); break; }
      case 41: {  // ANGLEARC
        const TPointD centre = ReadPoint(r);
        // The radius is stored unsigned, and the two angles are 32-bit floats in degrees.
        const double radius = r.U32();
        const double start = r.F32(), sweep = r.F32();
        if (r.Ok()) canvas_.AngleArc(centre, radius, start, sweep);
        break;
      }
      case 42: { const TRectD b = ReadRect(r); if (r.Ok()) canvas_.Ellipse(b); break; }
      case 43: { const TRectD b = ReadRect(r); if (r.Ok()) canvas_.Rectangle(b); break; }
      case 44: {
        const TRectD b = ReadRect(r);
        const double w = r.I32(), h = r.I32();
        if (r.Ok()) canvas_.RoundRect(b, w, h);
        break;
      }
      case 45: case 46: case 47: case 55: {
        const TRectD b = ReadRect(r);
        // The bounding box is followed by the start and end points that choose the rays of the
        // arc; 55 also moves the current position.
        const TPointD start = ReadPoint(r), end = ReadPoint(r);
        if (!r.Ok()) break;
        if (type == 45) canvas_.Arc(b, start, end);
        else if (type == 46) canvas_.Chord(b, start, end);
        else if (type == 47) canvas_.Pie(b, start, end);
        else canvas_.ArcTo(b, start, end);
        break;
      }
      case 54: { const TPointD p = ReadPoint(r); if (r.Ok()) canvas_.LineTo(p); break; }
      case 56: case 92: {  // POLYDRAW
        r.Skip(16);
        const std::size_t count = r.U32();
        // Type 92 carries 16-bit points. One type byte per point follows the points.
        const auto points = ReadPoints(r, count, type == 92);
        if (points.size() != count) break;
        const auto types = r.Bytes(count);
        if (r.Ok()) canvas_.PolyDraw(points, types);
        break;
      }
      case 57: { const int v = static_cast<int>(r.U32()); if (r.Ok()) canvas_.SetArcDirection(v); break; }
      case 58: { const std::uint32_t limit = r.U32(); if (r.Ok()) canvas_.SetMiterLimit(limit); break; }
      case 59: canvas_.BeginPath(); break;
      case 60: canvas_.EndPath(); break;
      case 61: canvas_.CloseFigure(); break;
      case 62: canvas_.FillPath(); break;
      case 63: canvas_.StrokeAndFillPath(); break;
      case 64: canvas_.StrokePath(); break;
      case 66: canvas_.WidenPath(); break;
      case 67: { const std::uint32_t mode = r.U32(); if (r.Ok()) canvas_.SelectClipPath(static_cast<int>(mode)); break; }
      case 68: canvas_.AbortPath(); break;
      case 71: case 72: case 73: case 74: {  // FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN
        r.Skip(16);
        const std::size_t size = r.U32();
        // Only fill and frame carry a brush index. Invert and paint have none, and paint uses the
        // current brush through the null passed below.
        const std::uint32_t brush_index = (type == 71 || type == 72) ? r.U32() : 0;
        double w = 1, h = 1;
        // Only framing carries the band width and height; the default of 1 is not used by the
        // other types.
        if (type == 72) { w = r.I32(); h = r.I32(); }
        if (!r.Ok()) break;
        TGdiRegion region{ReadRegionData(r, size)};
        const TGdiBrush* brush = BrushAt(brush_index);
        // Fill and frame draw nothing when the index does not name a brush.
        if (type == 71 && brush) canvas_.FillRegion(region, brush);
        else if (type == 72 && brush) canvas_.FrameRegion(region, *brush, w, h);
        else if (type == 73) canvas_.InvertRegion(region);
        else if (type == 74) canvas_.FillRegion(region, nullptr);
        break;
      }
      case 75: {  // EXTSELECTCLIPRGN
        // The rectangles are in device units and go through SelectClipDeviceRects. An empty region
        // with the copy mode removes the clip.
        const std::size_t size = r.U32();
        const std::uint32_t mode = r.U32();
        if (!r.Ok()) break;
        const auto rects = ReadRegionData(r, size);
        canvas_.SelectClipDeviceRects(rects, static_cast<int>(mode));
        break;
      }
      // The four bitmap transfer records share one layout up to the source size, which only the
      // three types other than 76 carry.
      case 76: case 77: case 114: case 116: BitBlt(type, r); break;
      case 80: case 81: StretchDiBits(type, r); break;
      case 83: case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW: bounds, graphics mode, scales, then EMRTEXT
        // 36 = 8 bytes of type and size + 16 of bounds + 12 of graphics mode and two scales; the
        // text structure starts there.
        Text(r, 8 + 16 + 12, type == 84);
        break;
      }
      case 96: case 97: {  // POLYTEXTOUTA, POLYTEXTOUTW
        r.Skip(16 + 12);
        // After bounds and mode/scale fields comes the string count, then one 40-byte text
        // structure per string: reference point 8, count 4, string offset 4, options 4, rectangle
        // 16, advance offset 4.
        const std::size_t strings = r.U32();
        if (!r.Ok() || strings > r.Remaining() / 40) break;
        // Position() is an offset within this record, which matches the absolute offsets that Text
        // expects.
        for (std::size_t i = 0; i < strings; ++i) Text(r, r.Position() + i * 40, type == 97);
        break;
      }
      case 108: SmallTextOut(r); break;
      case 118: GradientFill(r); break;
      default: break;  // comments (EMF+ included), palettes, colour management and the rest
    }
  }

  // Reads the destination rectangle, a 32-bit operation field, the source origin, the bitmap
  // offsets and, for types other than 76, the source size.
  void BitBlt(std::uint32_t type, TByteReader& r) {
    r.Skip(16);
    const double xd = r.I32(), yd = r.I32(), wd = r.I32(), hd = r.I32();
    const std::uint32_t rop = r.U32();  // the blend function and the transparent colour sit here too
    const double xs = r.I32(), ys = r.I32();
    r.Skip(24 + 4);  // source transform, background colour
    const std::uint32_t usage = r.U32();
    const std::uint32_t off_bmi = r.U32(), cb_bmi = r.U32(), off_bits = r.U32(), cb_bits = r.U32();
    // Type 76 stores no source size, so the source matches the destination size.
    double ws = wd, hs = hd;
    if (type != 76) {
      ws = r.I32();
      hs = r.I32();
    }
    if (!r.Ok()) return;
    const TBlitRect dest{xd, yd, wd, hd};
    const TSourceRect src{xs, ys, ws, hs};
    // Without a bitmap header there is no source. Only types 76 and 77 then paint with the brush
    // alone; the blend and transparent types draw nothing.
    if (cb_bmi == 0) {
      if (type == 76 || type == 77) canvas_.PatBlt(dest, rop);
      return;
    }
    auto dib = Dib(r, usage, off_bmi, cb_bmi, off_bits, cb_bits);
    if (!dib) return;
    if (type == 114) {
      // The blend function packed in the operation field supplies bits 16 to 23 and bit 24 as the
      // last two arguments.
      canvas_.AlphaBlend(dest, *dib, src, (rop >> 16) & 0xFF, ((rop >> 24) & 0x01) != 0);
    } else if (type == 116) {
      // For this type the operation field holds the transparent colour as a colour reference.
      canvas_.TransparentBlt(dest, *dib, src, ColorFromColorRef(rop));
    } else {
      canvas_.StretchBlt(dest, &*dib, src, rop);
    }
  }

  // Type 80 carries no destination size and no raster operation, so the destination matches the
  // source size and the bitmap is copied.
  void StretchDiBits(std::uint32_t type, TByteReader& r) {
    r.Skip(16);
    const double xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), ws = r.I32(), hs = r.I32();
    const std::uint32_t off_bmi = r.U32(), cb_bmi = r.U32(), off_bits = r.U32(), cb_bits = r.U32();
    const std::uint32_t usage = r.U32();
    std::uint32_t rop = kSrcCopy;
    double wd = ws, hd = hs;
    if (type == 81) {
      rop = r.U32();
      wd = r.I32();
      hd = r.I32();
    }
    if (!r.Ok()) return;
    auto dib = Dib(r, usage, off_bmi, cb_bmi, off_bits, cb_bits);
    if (!dib) return;
    // The source rectangle of StretchDIBits counts from the bottom row of a bottom-up bitmap.
    const double top = dib->bottom_up ? dib->height - ys - hs : ys;
    canvas_.StretchBlt({xd, yd, wd, hd}, &*dib, {xs, top, ws, hs}, rop);
  }

  // Layout: reference point, character count, options, 12 bytes of mode and scales, the rectangle
  // when present, then the text itself.
  void SmallTextOut(TByteReader& r) {
    const TPointD ref = ReadPoint(r);
    const std::size_t chars = r.U32();
    const std::uint32_t options = r.U32();
    r.Skip(12);  // graphics mode, scales
    TRectD box;
    const bool has_rect = (options & 0x100) == 0;  // ETO_NO_RECT
    if (has_rect) box = ReadRect(r);
    const bool small_chars = (options & 0x200) != 0;  // ETO_SMALL_CHARS: 8-bit text
    // chars is bounded by the remaining bytes before the multiplication, so chars * 2 cannot wrap.
    if (!r.Ok() || chars > r.Remaining()) return;
    const auto raw = r.Bytes(chars * (small_chars ? 1 : 2));
    if (!r.Ok()) return;
    std::vector<std::size_t> first;
    const std::u32string text = small_chars ? DecodeCharSetText(raw, canvas_.FontCharSet(), first) : DecodeUtf16Text(raw, first);
    // Only the opaque and clipped option bits reach the canvas, and no advances are passed, so
    // spacing comes from the font.
    canvas_.TextOut(ref, options & (etoOpaque | etoClipped), has_rect ? &box : nullptr, text, {});
  }

  // Vertices take 16 bytes each: two 32-bit coordinates and four 16-bit channels. They are
  // followed by meshes of two indices for modes 0 and 1, or three for mode 2.
  void GradientFill(TByteReader& r) {
    r.Skip(16);
    const std::size_t vertices = r.U32();
    const std::size_t meshes = r.U32();
    const std::uint32_t mode = r.U32();
    if (!r.Ok() || vertices > r.Remaining() / 16) return;
    std::vector<TGradientVertex> v(vertices);
    for (auto& vertex : v) {
      vertex.Point = ReadPoint(r);
      // The top byte of each 16-bit channel is kept, for example 0xFF00 becomes 0xFF.
      const std::uint32_t red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
      r.U16();  // alpha
      vertex.Color = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    const std::size_t per = mode == 2 ? 3 : 2;
    // The mode is checked only after the vertices are read. A mesh count that does not fit the
    // remaining bytes drops all meshes.
    if (mode > 2 || meshes > r.Remaining() / (per * 4)) return;
    // The budget is tested per mesh, so a large gradient stops part-way once the canvas reports
    // the budget spent.
    for (std::size_t i = 0; i < meshes && canvas_.WithinBudget(); ++i) {
      std::uint32_t index[3] = {};
      for (std::size_t k = 0; k < per; ++k) index[k] = r.U32();
      bool valid = true;
      for (std::size_t k = 0; k < per; ++k) valid = valid && index[k] < vertices;
      // A mesh with any index past the vertex list is skipped, and the rest are still drawn.
      if (!valid) continue;
      if (mode == 2) canvas_.GradientFillTriangle(v[index[0]], v[index[1]], v[index[2]]);
      else canvas_.GradientFillRect(v[index[0]], v[index[1]], mode == 1);
    }
  }

  const TEmfInfo& info_;
  TGdiCanvas& canvas_;
};

// Fits the metafile frame, converted to reference-device pixels, into dest. Example: frame
// 0..21000 on a 1920-pixel, 480 mm device gives 4 pixels per mm, so fx0 = 0 and fx1 = 840; with
// dest 420 wide, sx = 0.5, and the matrix maps device x to dest.Left + 0.5 * x.
void PlayEmf(std::span<const std::uint8_t> bytes, const TRect& dest, const TCanvasTarget& tile) {
  const TEmfInfo info = ReadEmfInfo(bytes);
  // The frame in reference-device pixels is what the destination rectangle shows.
  const double per_mm_x = double(info.device[0]) / info.millimeters[0];
  const double per_mm_y = double(info.device[1]) / info.millimeters[1];
  const double fx0 = info.frame[0] * per_mm_x / 100, fy0 = info.frame[1] * per_mm_y / 100;
  const double fx1 = info.frame[2] * per_mm_x / 100, fy1 = info.frame[3] * per_mm_y / 100;
  TCanvasSetup setup;
  const double sx = dest.Width() / (fx1 - fx0), sy = dest.Height() / (fy1 - fy0);
  cairo_matrix_init(&setup.DeviceToSurface, sx, 0, 0, sy, dest.Left - fx0 * sx, dest.Top - fy0 * sy);
  setup.DevicePerMmX = per_mm_x;
  setup.DevicePerMmY = per_mm_y;
  // Twice the larger destination side, kept between 64 and 16384; for example a 420 x 300
  // destination allows 840-pixel fonts.
  setup.MaxFontPixels = std::clamp(2.0 * std::max(dest.Width(), dest.Height()), 64.0, 16384.0);
  // At least one slot, so the canvas table is never empty even when the header lists no handles.
  setup.ObjectSlots = std::max<std::size_t>(info.objects, 1);
  TGdiCanvas canvas(tile, setup);
  TEmfPlayer(info, canvas).Play(bytes);
}

}  // namespace

// Sizes the graphic from the frame in reference-device pixels and keeps a copy of the first total
// bytes, with PlayEmf as the renderer that parses them again on each draw.
std::unique_ptr<TGraphic> DecodeEmf(std::span<const std::uint8_t> bytes) {
  const TEmfInfo info = ReadEmfInfo(bytes);
  const std::int64_t width = FramePixels(std::int64_t{info.frame[2]} - info.frame[0], info.device[0], info.millimeters[0]);
  const std::int64_t height = FramePixels(std::int64_t{info.frame[3]} - info.frame[1], info.device[1], info.millimeters[1]);
  // Each side is bounded before the area is computed, so the product is taken only once both sides
  // fit the limit.
  if (width > kMaxMetafilePixels || height > kMaxMetafilePixels || width * height > kMaxMetafilePixels) Invalid();
  return std::make_unique<TMetafileGraphic>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + info.total),
                                            static_cast<int>(width), static_cast<int>(height), PlayEmf);
}

}  // namespace plv
