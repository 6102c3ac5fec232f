// Enhanced metafiles: the header with its frame and reference device, and the playback of the
// records onto a GDI canvas.
#include <algorithm>
#include <cmath>
#include <optional>

#include "codecs/byte_reader.h"
#include "codecs/metafile/metafile.h"
#include "codecs/metafile/metafile_dib.h"
#include "codecs/metafile/metafile_graphic.h"
#include "codecs/metafile/emf_records.h"
#include "codecs/metafile/metafile_text.h"
#include "codecs/metafile/record_fields.h"
#include "platform/error.h"

namespace plv {
namespace {

// Compared with the header's signature field, which sits at byte offset 40, after the record type,
// the header size, the bounds and the frame.
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
// This is the fixed part of the header that ReadEmfInfo reads, 88 bytes from the record type
// through the reference device's size in millimetres. The header record may be longer, and
// playback starts after its stated size.
constexpr std::size_t kMinHeaderSize = 88;
// Upper bound on the object-table size that ReadEmfInfo passes on to the canvas.
constexpr std::size_t kMaxObjectSlots = 65536;

// Every structural failure of the header or record chain ends here, so a metafile is rejected as a
// whole rather than partly played.
[[noreturn]] void Invalid() { throw Error("Metafile is not valid"); }

// What ReadEmfInfo takes from the header and the record chain. DecodeEmf and PlayEmf each compute
// one, and TEmfPlayer reads only end.
struct TEmfInfo {
  std::int32_t frame[4] = {};  // left, top, right, bottom in 0.01 mm
  std::int32_t device[2] = {};  // reference device in pixels
  std::int32_t millimeters[2] = {};
  // Number of object-table slots the header asks for; PlayEmf raises zero to one.
  std::size_t objects = 0;
  // Offset just past the EOF record, or past the last whole record when there is no EOF; Play
  // stops here.
  std::size_t end = 0;    // offset after the last record
  // DecodeEmf copies the bytes only up to this offset, so anything after it is dropped.
  std::size_t total = 0;  // the size the header states
};

// Reads the header fields in file order, validates them, then walks the record chain once, so that
// playback can rely on every record size up to end. Any failure throws through Invalid. Example:
// header_size 108 and total 300, with records of 40, 100 and an EOF of 20, move pos through 108,
// 148, 248 and 268, so end is 268 and total is 300.
TEmfInfo ReadEmfInfo(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  TEmfInfo info;
  if (bytes.size() < kMinHeaderSize) Invalid();
  const std::uint32_t type = in.U32();
  const std::uint32_t header_size = in.U32();
  in.Skip(16);  // bounds
  for (auto& v : info.frame) v = in.I32();
  const std::uint32_t signature = in.U32();
  in.U32();  // version
  const std::uint32_t total = in.U32();
  in.U32();  // record count
  // The count is a 16-bit field, clamped to the slot limit.
  info.objects = std::min<std::size_t>(in.U16(), kMaxObjectSlots);
  in.U16();  // reserved
  in.Skip(12);  // description length and offset, palette entries
  info.device[0] = in.I32();
  info.device[1] = in.I32();
  info.millimeters[0] = in.I32();
  info.millimeters[1] = in.I32();
  // The reads above are checked together here, through Ok, along with the record type and the
  // signature.
  if (!in.Ok() || type != kEmrHeader || signature != kEmfSignature) Invalid();
  // Records start at header_size, so it must cover the fixed fields, keep 4-byte alignment and lie
  // within the input.
  if (header_size < kMinHeaderSize || header_size % 4 != 0 || header_size > bytes.size()) Invalid();
  // total bounds the record walk, and because total is at least header_size, total - pos below
  // cannot wrap.
  if (total < header_size || total > bytes.size()) Invalid();
  // These values are divisors later: PlayEmf divides by the millimetres, and FramePixels by
  // millimetres × 100.
  if (info.device[0] <= 0 || info.device[1] <= 0 || info.millimeters[0] <= 0 || info.millimeters[1] <= 0) Invalid();
  // Widened to 64 bits so that right minus left cannot overflow, for example with right 2147483647
  // and left -10. An empty or inverted frame is rejected.
  if (std::int64_t{info.frame[2]} - info.frame[0] <= 0 || std::int64_t{info.frame[3]} - info.frame[1] <= 0) Invalid();

  // pos never exceeds total, because each size is checked against total - pos before it is added.
  std::size_t pos = header_size;
  while (total - pos >= 8) {
    // Only the 8-byte type and size are read here; the body is left to playback.
    TByteReader record(bytes.subspan(pos, 8));
    const std::uint32_t rtype = record.U32();
    const std::uint32_t size = record.U32();
    // A size below 8 would not cover the record's own type and size, and zero would never advance
    // pos. An unaligned size would misalign later records, and one beyond total would run past the
    // stated data.
    if (size < 8 || size % 4 != 0 || size > total - pos) Invalid();
    pos += size;
    // The EOF record is counted in end, since pos has already moved past it.
    if (rtype == kEmrEof) break;
  }
  info.end = pos;
  info.total = total;
  return info;
}

// Frame size in reference-device pixels: 0.01 mm units at device pixels per millimetre.
std::int64_t FramePixels(std::int64_t hundredths_of_mm, std::int32_t device, std::int32_t millimeters) {
  // Example: a frame 21000 units wide (210 mm), with a device 1920 pixels and 508 mm wide, gives
  // 21000 × 1920 / 50800. That is about 793.7 before MulDiv turns it into an integer.
  return MulDiv(hundredths_of_mm, device, std::int64_t{millimeters} * 100);
}

TRectD ReadRect(TByteReader& r) {
  // Signed 32-bit fields, widened to double.
  const double left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
  return {left, top, right, bottom};
}

TPointD ReadPoint(TByteReader& r) {
  const double x = r.I32(), y = r.I32();
  return {x, y};
}

// Reads count points, as 16-bit pairs when small and 32-bit pairs otherwise. Callers detect a
// short record because the result then holds fewer than count points.
std::vector<TPointD> ReadPoints(TByteReader& r, std::size_t count, bool small) {
  std::vector<TPointD> points;
  // Room is checked before reserving, so a huge count from the file cannot force a large
  // allocation. Example: count 3 needs 12 bytes with small and 24 without; when those bytes are
  // missing the result is empty.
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
  // A region smaller than its 32-byte header has no rectangles.
  if (!data.Ok() || size < 32) return rects;
  // The header's size and type fields are read and not used.
  data.U32();
  data.U32();
  const std::size_t count = data.U32();
  // Skips the region size (4 bytes) and the bounds (16), which finishes the 32-byte header.
  data.Skip(20);
  // Each rectangle takes 16 bytes, so a 64-byte region holds 32 header bytes and room for 2
  // rectangles.
  if (count > data.Remaining() / 16) return rects;
  for (std::size_t i = 0; i < count; ++i) rects.push_back(ReadRect(data));
  return rects;
}

// The records whose points come as 16-bit pairs rather than 32-bit ones.
bool SmallPoints(TEmfRecord type) {
  // Decides the point width for ReadPoints in Record. Every other record kind reads 32-bit points.
  switch (type) {
    case TEmfRecord::PolyBezier16: case TEmfRecord::Polygon16: case TEmfRecord::Polyline16:
    case TEmfRecord::PolyBezierTo16: case TEmfRecord::PolylineTo16: case TEmfRecord::PolyPolyline16:
    case TEmfRecord::PolyPolygon16: case TEmfRecord::PolyDraw16:
      return true;
    default:
      return false;
  }
}

// The fields of each kind of record, read in one step (record_fields.h); a record too short for
// them is skipped.

std::uint32_t ReadValue(TByteReader& r) { return r.U32(); }
using TValueParams = TFieldParams<std::uint32_t, ReadValue>;
using TPointParams = TFieldParams<TPointD, ReadPoint>;
using TRectParams = TFieldParams<TRectD, ReadRect>;

struct TSetPixelParams {
  TPointD point;
  TColor32 color = 0;
  // Every Read here follows one pattern: read the fields in order, then report r.Ok(), so a
  // truncated record fails as a whole.
  static bool Read(TByteReader& r, TSetPixelParams& f) {
    f.point = ReadPoint(r);
    // The COLORREF is converted through ColorFromColorRef.
    f.color = ColorFromColorRef(r.U32());
    return r.Ok();
  }
};

struct TScaleParams {  // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
  double xnum = 0, xden = 0, ynum = 0, yden = 0;
  // Numerators and denominators are kept as read, as doubles, for the canvas to apply.
  static bool Read(TByteReader& r, TScaleParams& f) {
    f.xnum = r.I32();
    f.xden = r.I32();
    f.ynum = r.I32();
    f.yden = r.I32();
    return r.Ok();
  }
};

struct TTransformParams {  // SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM
  double m[6] = {};
  // Read leaves mode at this value, so a SetWorldTransform record carries no mode of its own.
  std::uint32_t mode = 4;  // MWT_SET
  static bool Read(TByteReader& r, TTransformParams& f) {
    // Six 32-bit floats, the elements of the matrix.
    for (double& v : f.m) v = r.F32();
    return r.Ok();
  }
  static bool ReadWithMode(TByteReader& r, TTransformParams& f) {
    // Read's result is ignored here, because the final Ok covers every read.
    Read(r, f);
    f.mode = r.U32();
    return r.Ok();
  }
};

struct TArcParams {  // ARC, CHORD, PIE, ARCTO
  TRectD box;
  TPointD start, end;
  static bool Read(TByteReader& r, TArcParams& f) {
    f.box = ReadRect(r);
    f.start = ReadPoint(r);
    f.end = ReadPoint(r);
    return r.Ok();
  }
};

struct TRoundRectParams {
  TRectD box;
  double width = 0, height = 0;  // of the corners' ellipse
  static bool Read(TByteReader& r, TRoundRectParams& f) {
    f.box = ReadRect(r);
    f.width = r.I32();
    f.height = r.I32();
    return r.Ok();
  }
};

struct TAngleArcParams {
  TPointD centre;
  double radius = 0, start = 0, sweep = 0;
  static bool Read(TByteReader& r, TAngleArcParams& f) {
    f.centre = ReadPoint(r);
    // The radius is unsigned; the start and sweep angles are 32-bit floats.
    f.radius = r.U32();
    f.start = r.F32();
    f.sweep = r.F32();
    return r.Ok();
  }
};

// POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO and their 16-bit forms: bounds, then
// the points; a record without points is skipped.
struct TPolyParams {
  std::vector<TPointD> points;
  // Skips the bounds and reads the point count. ReadPoints gives fewer than count points when the
  // record is short.
  static bool Read(TByteReader& r, TPolyParams& f, bool small) {
    r.Skip(16);  // bounds
    const std::size_t count = r.U32();
    f.points = ReadPoints(r, count, small);
    // Fails both on a short record and on a count of zero, so Poly never receives an empty list.
    return f.points.size() == count && count != 0;
  }
};

// POLYPOLYLINE, POLYPOLYGON and their 16-bit forms: the point counts of the figures, then all
// the points, which must add up.
struct TPolyPolyParams {
  std::vector<std::vector<TPointD>> figures;
  static bool Read(TByteReader& r, TPolyPolyParams& f, bool small) {
    // Same bounds skip as in TPolyParams, then the figure count and the total point count.
    r.Skip(16);
    const std::size_t polys = r.U32();
    const std::size_t total = r.U32();
    // Each per-figure count takes 4 bytes, so this bounds the counts vector by the record's length
    // before it is allocated.
    if (polys > r.Remaining() / 4) return false;
    std::vector<std::size_t> counts(polys);
    std::size_t sum = 0;
    for (auto& c : counts) {
      c = r.U32();
      // A single count larger than the whole is rejected at once; the sum is checked against total
      // afterwards.
      if (c > total) return false;
      sum += c;
    }
    // Example: counts 3 and 4 need a total of 7, and with 32-bit points 56 bytes must remain. Once
    // this passes, every ReadPoints call below gets all of its points.
    if (sum != total || total > r.Remaining() / (small ? 4 : 8)) return false;
    f.figures.reserve(polys);
    // A figure with a count of zero becomes an empty vector.
    for (std::size_t c : counts) f.figures.push_back(ReadPoints(r, c, small));
    return true;
  }
};

struct TPolyDrawParams {  // POLYDRAW: points and a type byte per point
  std::vector<TPointD> points;
  std::span<const std::uint8_t> types;
  // Unlike TPolyParams, a count of zero is accepted. The types span points into the record's
  // bytes, one byte per point after the points.
  static bool Read(TByteReader& r, TPolyDrawParams& f, bool small) {
    r.Skip(16);
    const std::size_t count = r.U32();
    f.points = ReadPoints(r, count, small);
    // Fewer points than count means the record is short.
    if (f.points.size() != count) return false;
    f.types = r.Bytes(count);
    return r.Ok();
  }
};

struct TSlotParams {  // an object record's slot in the object table
  // Index into the canvas's object table, the slot that PutObject fills.
  std::uint32_t index = 0;
};

struct TPenParams : TSlotParams {  // CREATEPEN
  TGdiPen pen;
  // Reads the slot and the style, then the width as a pair whose second value is read and dropped,
  // then the colour.
  static bool Read(TByteReader& r, TPenParams& f) {
    f.index = r.U32();
    f.pen.Style = r.U32();
    const std::int32_t width = r.I32();
    r.I32();
    f.pen.Color = ColorFromColorRef(r.U32());
    // A negative width counts by its magnitude, and a width of zero marks a cosmetic pen.
    f.pen.Width = std::fabs(double(width));
    f.pen.Cosmetic = width == 0;
    return r.Ok();
  }
};

struct TExtPenParams : TSlotParams {  // EXTCREATEPEN
  TGdiPen pen;
  static bool Read(TByteReader& r, TExtPenParams& f) {
    f.index = r.U32();
    r.Skip(16);  // the brush bitmap of hatched or patterned pens is not used
    f.pen.Style = r.U32();
    const std::uint32_t width = r.U32();
    const std::uint32_t brush_style = r.U32();
    f.pen.Color = ColorFromColorRef(r.U32());
    r.U32();  // hatch
    const std::size_t entries = r.U32();
    // The fields up to the dash count must be present. The dash list itself is read only as far as
    // the record allows.
    if (!r.Ok()) return false;
    // At most 16 dash lengths are kept, and fewer when the record ends first; this does not fail
    // the record.
    for (std::size_t i = 0; i < entries && i < 16 && r.Remaining() >= 4; ++i) f.pen.Dashes.push_back(r.U32());
    // A pen without the kPenGeometric bit is cosmetic and gets width 0, whatever width the record
    // states.
    f.pen.Cosmetic = (f.pen.Style & kPenGeometric) == 0;
    f.pen.Width = f.pen.Cosmetic ? 0 : width;
    // A null brush style turns the pen into a null pen, keeping the style bits outside
    // kPenStyleMask.
    if (brush_style == bsNull) f.pen.Style = (f.pen.Style & ~kPenStyleMask) | psNull;
    return true;
  }
};

struct TBrushParams : TSlotParams {  // CREATEBRUSHINDIRECT: solid, hatched or null
  TGdiBrush brush;
  static bool Read(TByteReader& r, TBrushParams& f) {
    f.index = r.U32();
    f.brush.Style = r.U32();
    f.brush.Color = ColorFromColorRef(r.U32());
    f.brush.Hatch = r.U32();
    // Any style value other than null or hatched is played as solid.
    if (f.brush.Style != bsNull && f.brush.Style != bsHatched) f.brush.Style = bsSolid;
    return r.Ok();
  }
};

struct TFontParams : TSlotParams {  // EXTCREATEFONTINDIRECTW: its LOGFONTW
  TGdiFont font;
  // Reads the slot and the leading LOGFONTW fields; the orientation is dropped.
  static bool Read(TByteReader& r, TFontParams& f) {
    f.index = r.U32();
    f.font.Height = r.I32();
    f.font.Width = r.I32();
    f.font.Escapement = r.I32();
    r.I32();  // orientation
    f.font.Weight = r.I32();
    f.font.Italic = r.U8() != 0;
    f.font.Underline = r.U8() != 0;
    f.font.StrikeOut = r.U8() != 0;
    f.font.CharSet = r.U8();
    // The four bytes after CharSet (output precision, clip precision, quality, pitch and family)
    // are not used.
    r.Skip(4);
    std::vector<std::size_t> first;
    // The face name takes at most 64 bytes, which is 32 UTF-16 units, and fewer when the record
    // ends early. The character positions in first are not needed here.
    f.font.Face = ToUtf8(DecodeUtf16Text(r.Bytes(std::min<std::size_t>(64, r.Remaining())), first));
    return r.Ok();
  }
};

// Where a record keeps a bitmap: its BITMAPINFO and its bits, as offsets into the record.
struct TDibPlace {
  // The colour-usage value that Dib maps through DibColorsFromUsage.
  std::uint32_t usage = 0;
  // Byte offsets and sizes within the record. Dib resolves them through Slice on the record's
  // reader.
  std::uint32_t off_bmi = 0, cb_bmi = 0, off_bits = 0, cb_bits = 0;
  void ReadOffsets(TByteReader& r) {
    off_bmi = r.U32();
    cb_bmi = r.U32();
    off_bits = r.U32();
    cb_bits = r.U32();
  }
};

struct TPatternBrushParams : TSlotParams {  // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
  TDibPlace dib;
  static bool Read(TByteReader& r, TPatternBrushParams& f) {
    // Reads only the slot, the usage and the four offsets; PatternBrush decodes the bitmap later.
    f.index = r.U32();
    f.dib.usage = r.U32();
    f.dib.ReadOffsets(r);
    return r.Ok();
  }
};

// FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN: bounds, the region's size, a brush (fill and frame),
// the frame's width and height, then the region.
struct TRegionParams {
  // Object slot of the brush; only FillRgn and FrameRgn set it.
  std::uint32_t brush = 0;
  // Frame thickness, which stays 1 unless a FrameRgn record gives it.
  double width = 1, height = 1;
  std::vector<TRectD> rects;
  // Which fields are present depends on type, so type is passed in; the region data follows
  // whichever fields were read.
  static bool Read(TByteReader& r, TRegionParams& f, TEmfRecord type) {
    r.Skip(16);
    const std::size_t size = r.U32();
    if (type == TEmfRecord::FillRgn || type == TEmfRecord::FrameRgn) f.brush = r.U32();
    if (type == TEmfRecord::FrameRgn) {
      f.width = r.I32();
      f.height = r.I32();
    }
    if (!r.Ok()) return false;
    // The record still succeeds when the region data is unusable; the region is then empty.
    f.rects = ReadRegionData(r, size);
    return true;
  }
};

struct TSelectClipParams {  // EXTSELECTCLIPRGN
  // Combine mode, passed as read to SelectClipDeviceRects.
  int mode = 0;
  std::vector<TRectD> rects;  // device units
  static bool Read(TByteReader& r, TSelectClipParams& f) {
    const std::size_t size = r.U32();
    f.mode = static_cast<int>(r.U32());
    if (!r.Ok()) return false;
    // An empty rectangle list still reaches the canvas, together with the mode.
    f.rects = ReadRegionData(r, size);
    return true;
  }
};

// BITBLT, STRETCHBLT, ALPHABLEND, TRANSPARENTBLT: bounds, the destination, a raster operation
// (the blend function, the transparent colour), the source's origin, transform and background,
// the bitmap and, but for BITBLT, the source's size.
struct TBlitParams {
  TBlitRect dest;
  TSourceRect src;
  std::uint32_t rop = 0;
  TDibPlace dib;
  // The trailing source size is read only when type is not BitBlt.
  static bool Read(TByteReader& r, TBlitParams& f, TEmfRecord type) {
    r.Skip(16);
    f.dest.X = r.I32();
    f.dest.Y = r.I32();
    f.dest.W = r.I32();
    f.dest.H = r.I32();
    // For AlphaBlend this field holds the blend function, and for TransparentBlt the transparent
    // colour; Blit unpacks each.
    f.rop = r.U32();
    f.src.X = r.I32();
    f.src.Y = r.I32();
    // Skips 28 bytes: 24 of source transform and 4 of background colour.
    r.Skip(24 + 4);  // source transform, background colour
    f.dib.usage = r.U32();
    f.dib.ReadOffsets(r);
    // BitBlt does not scale, so its source takes the destination's size.
    f.src.W = f.dest.W;
    f.src.H = f.dest.H;
    if (type != TEmfRecord::BitBlt) {
      f.src.W = r.I32();
      f.src.H = r.I32();
    }
    return r.Ok();
  }
};

// SETDIBITSTODEVICE, STRETCHDIBITS: bounds, the destination's origin, the source rectangle, the
// bitmap and, for STRETCHDIBITS, the raster operation and the destination's size.
struct TDiBitsParams {
  TBlitRect dest;
  TSourceRect src;
  // SetDIBitsToDevice carries no raster operation, so it keeps this copy operation.
  std::uint32_t rop = kSrcCopy;
  TDibPlace dib;
  static bool Read(TByteReader& r, TDiBitsParams& f, TEmfRecord type) {
    r.Skip(16);
    f.dest.X = r.I32();
    f.dest.Y = r.I32();
    f.src.X = r.I32();
    f.src.Y = r.I32();
    f.src.W = r.I32();
    f.src.H = r.I32();
    // Unlike TBlitParams, the four offsets come before the usage here.
    f.dib.ReadOffsets(r);
    f.dib.usage = r.U32();
    // The destination takes the source's size unless StretchDIBits supplies its own.
    f.dest.W = f.src.W;
    f.dest.H = f.src.H;
    if (type == TEmfRecord::StretchDiBits) {
      f.rop = r.U32();
      f.dest.W = r.I32();
      f.dest.H = r.I32();
    }
    return r.Ok();
  }
};

// An EMRTEXT: the reference point, the characters (as an offset into the record), the
// ExtTextOut options and rectangle, and the offset of the advances.
struct TEmrText {
  TPointD ref;
  // Number of code units; Text checks it against the record's size.
  std::size_t chars = 0;
  std::uint32_t off_string = 0;
  std::uint32_t options = 0;
  TRectD box;
  // Zero means the record has no advances.
  std::uint32_t off_dx = 0;
  static bool Read(TByteReader& r, TEmrText& f) {
    f.ref = ReadPoint(r);
    f.chars = r.U32();
    f.off_string = r.U32();
    f.options = r.U32();
    f.box = ReadRect(r);
    f.off_dx = r.U32();
    return r.Ok();
  }
};

struct TSmallTextParams {  // SMALLTEXTOUT
  TPointD ref;
  std::uint32_t options = 0;
  // Left empty when the options carry the no-rect flag.
  std::optional<TRectD> box;           // unless ETO_NO_RECT
  std::span<const std::uint8_t> text;  // 8-bit with ETO_SMALL_CHARS, else UTF-16
  bool small_chars = false;
  static bool Read(TByteReader& r, TSmallTextParams& f) {
    f.ref = ReadPoint(r);
    const std::size_t chars = r.U32();
    f.options = r.U32();
    r.Skip(12);  // graphics mode, scales
    if ((f.options & 0x100) == 0) f.box = ReadRect(r);  // ETO_NO_RECT
    f.small_chars = (f.options & 0x200) != 0;           // ETO_SMALL_CHARS
    // Bounding chars by the remaining bytes keeps chars × 2 from overflowing. A UTF-16 text that
    // still does not fit fails through Ok below.
    if (!r.Ok() || chars > r.Remaining()) return false;
    f.text = r.Bytes(chars * (f.small_chars ? 1 : 2));
    return r.Ok();
  }
};

// GRADIENTFILL: the vertices (point and 16-bit colour channels), then the rectangles or
// triangles as vertex indices.
struct TGradientParams {
  std::vector<TGradientVertex> vertices;
  // Number of rectangles or triangles. Their vertex indices are left in r for GradientFill to
  // read.
  std::size_t meshes = 0;
  std::uint32_t mode = 0;  // GRADIENT_FILL_RECT_H, _RECT_V, _TRIANGLE
  static bool Read(TByteReader& r, TGradientParams& f) {
    r.Skip(16);
    // Each vertex takes 16 bytes: an 8-byte point and four 16-bit channels.
    const std::size_t vertices = r.U32();
    f.meshes = r.U32();
    f.mode = r.U32();
    if (!r.Ok() || vertices > r.Remaining() / 16) return false;
    f.vertices.resize(vertices);
    for (auto& vertex : f.vertices) {
      vertex.Point = ReadPoint(r);
      // Keeps the high byte of each 16-bit channel, so 0xFF00 becomes 0xFF and 0x80FF becomes
      // 0x80.
      const std::uint32_t red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
      r.U16();  // alpha
      // An opaque colour; the vertex alpha is dropped.
      vertex.Color = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
    // Modes above 2 fail. Each mesh needs 8 bytes as a rectangle or 12 as a triangle, so this
    // keeps GradientFill's index reads inside the record.
    return f.mode <= 2 && f.meshes <= r.Remaining() / (f.IndicesPerMesh() * 4);
  }
  // Mode 2 is triangles, with three indices; rectangles in modes 0 and 1 take two.
  std::size_t IndicesPerMesh() const { return mode == 2 ? 3 : 2; }
};

// Walks the records of a metafile that ReadEmfInfo has already checked, and dispatches each one to
// the canvas. It holds references, so info and canvas must outlive it.
class TEmfPlayer {
 public:
  TEmfPlayer(const TEmfInfo& info, TGdiCanvas& canvas) : info_(info), canvas_(canvas) {}

  // bytes must be the same data ReadEmfInfo checked, because record sizes are trusted here up to
  // info_.end.
  void Play(std::span<const std::uint8_t> bytes) {
    TByteReader head(bytes);
    // The header size sits at offset 4, and the first record after the header starts at that
    // value.
    head.Seek(4);
    std::size_t pos = head.U32();
    // Stops at end, at an EOF record, or as soon as the canvas reports its budget spent, which can
    // leave the picture partly drawn.
    while (pos + 8 <= info_.end && canvas_.WithinBudget()) {
      TByteReader h(bytes.subspan(pos, 8));
      const auto type = static_cast<TEmfRecord>(h.U32());
      const std::size_t size = h.U32();
      if (type == TEmfRecord::Eof) break;
      // Each record's own reader spans exactly its size, so field reads cannot run into the next
      // record; Seek(8) skips the type and size.
      TByteReader record(bytes.subspan(pos, size));
      record.Seek(8);
      Record(type, record);
      pos += size;
    }
  }

 private:
  // The bitmap a record keeps at place.
  std::optional<TDib> Dib(const TByteReader& record, const TDibPlace& place) {
    // Both slices come from the record. The bits may be empty, but without a BITMAPINFO there is
    // no bitmap.
    const auto bmi = record.Slice(place.off_bmi, place.cb_bmi);
    const auto bits = record.Slice(place.off_bits, place.cb_bits);
    if (bmi.empty()) return std::nullopt;
    // The canvas's DIB budget is passed to the decoder.
    return DecodeMetafileDib(bmi, bits, DibColorsFromUsage(place.usage), canvas_.DibBudget());
  }

  // The text of an EMRTEXT at offset emrtext of the record: 8-bit in the code page of the selected
  // font, or UTF-16, with its advances (one per code unit, two with ETO_PDY: dx and dy) added up
  // per character.
  void Text(const TByteReader& record, std::size_t emrtext, bool wide) {
    // A fresh reader over the whole record, so emrtext and the string and advance offsets all
    // count from the record's start. For ExtTextOut, emrtext is 36: 8 header bytes, 16 of bounds,
    // and 12 of graphics mode and scales.
    TByteReader r(record.Data());
    r.Seek(emrtext);
    const auto f = Decode<TEmrText>(r);
    // Bounding chars by the record size keeps the byte counts below, up to chars × 2 × 4, from
    // overflowing.
    if (!f || f->chars > record.Size()) return;
    const std::size_t unit_bytes = wide ? 2 : 1;
    const auto raw = record.Slice(f->off_string, f->chars * unit_bytes);
    // A string that runs past the end of the record drops the whole text.
    if (raw.size() != f->chars * unit_bytes) return;
    std::vector<std::size_t> first;
    // first records how the code units group into characters; CharacterAdvances uses it to add up
    // the advances.
    const std::u32string text = wide ? DecodeUtf16Text(raw, first) : DecodeCharSetText(raw, canvas_.FontCharSet(), first);
    const std::size_t per = (f->options & etoPdy) ? 2 : 1;
    std::vector<double> unit_dx;
    // Example: 5 UTF-16 units with ETO_PDY need 5 × 2 × 4 = 40 bytes of advances.
    const auto dx_bytes = f->off_dx != 0 ? record.Slice(f->off_dx, f->chars * per * 4) : std::span<const std::uint8_t>{};
    // Advances of the wrong length are ignored, leaving unit_dx empty.
    if (dx_bytes.size() == f->chars * per * 4) {
      TByteReader d(dx_bytes);
      for (std::size_t i = 0; i < f->chars; ++i) {
        unit_dx.push_back(d.I32());
        // The dy value is read and dropped.
        if (per == 2) d.I32();
      }
    }
    const std::vector<double> dx = CharacterAdvances(unit_dx, first);
    const TRectD& box = f->box;
    // The rectangle is passed only for opaque or clipped text, and only when it has positive width
    // and height.
    const bool has_rect = (f->options & (etoOpaque | etoClipped)) != 0 && box.Right > box.Left && box.Bottom > box.Top;
    canvas_.TextOut(f->ref, f->options, has_rect ? &box : nullptr, text, dx);
  }

  // Each EMRTEXT in the record is played on its own through Text.
  void PolyTextOut(TByteReader& r, bool wide) {  // POLYTEXTOUTA, POLYTEXTOUTW: EMRTEXTs of 40 bytes
    // Skips the bounds (16 bytes) and the graphics mode with scales (12) to reach the string
    // count.
    r.Skip(16 + 12);
    const std::size_t strings = r.U32();
    // Each EMRTEXT takes 40 bytes: point 8, count 4, string offset 4, options 4, rectangle 16,
    // advance offset 4.
    if (!r.Ok() || strings > r.Remaining() / 40) return;
    // r.Position() counts from the record's start, which is what Text expects for emrtext.
    for (std::size_t i = 0; i < strings; ++i) Text(r, r.Position() + i * 40, wide);
  }

  void SmallTextOut(const TSmallTextParams& f) {
    std::vector<std::size_t> first;
    const std::u32string text =
        f.small_chars ? DecodeCharSetText(f.text, canvas_.FontCharSet(), first) : DecodeUtf16Text(f.text, first);
    // Only the opaque and clipped options reach the canvas, and no advances are given.
    canvas_.TextOut(f.ref, f.options & (etoOpaque | etoClipped), f.box ? &*f.box : nullptr, text, {});
  }

  void Poly(TEmfRecord type, std::span<const TPointD> points) {
    using R = TEmfRecord;
    switch (type) {
      case R::PolyBezier: case R::PolyBezier16: canvas_.PolyBezier(points); break;
      case R::Polygon: case R::Polygon16: canvas_.Polygon(points); break;
      case R::Polyline: case R::Polyline16: canvas_.Polyline(points); break;
      case R::PolyBezierTo: case R::PolyBezierTo16: canvas_.PolyBezierTo(points); break;
      // Only PolylineTo and PolylineTo16 arrive here, given Record's case list.
      default: canvas_.PolylineTo(points); break;
    }
  }

  void Region(TEmfRecord type, const TRegionParams& f) {
    // An empty rectangle list makes an empty region.
    const TGdiRegion region{f.rects};
    // Null when the slot holds no brush, in which case FillRgn and FrameRgn draw nothing.
    const TGdiBrush* brush = canvas_.Object<TGdiBrush>(f.brush);
    switch (type) {
      case TEmfRecord::FillRgn: if (brush) canvas_.FillRegion(region, brush); break;
      case TEmfRecord::FrameRgn: if (brush) canvas_.FrameRegion(region, *brush, f.width, f.height); break;
      case TEmfRecord::InvertRgn: canvas_.InvertRegion(region); break;
      // PaintRgn passes no brush.
      default: canvas_.FillRegion(region, nullptr); break;
    }
  }

  void SelectObject(std::uint32_t index) {
    // The high bit marks a stock object, so 0x80000005 selects stock object 5; any other value is
    // a table slot.
    if (index & 0x80000000u) canvas_.SelectStockObject(index & 0x7FFFFFFFu);
    else canvas_.SelectObject(index);
  }

  void PatternBrush(TEmfRecord type, const TByteReader& record, const TPatternBrushParams& f) {
    TGdiBrush brush;
    auto dib = Dib(record, f.dib);
    if (dib) {
      brush.Style = bsDibPatternPt;
      // Only CreateMonoBrush marks the bitmap monochrome.
      if (type == TEmfRecord::CreateMonoBrush) dib->monochrome = true;
      brush.Pattern = std::make_shared<const TDib>(std::move(*dib));
    } else {
      brush.Color = 0xFF808080;  // a grey brush when its bitmap is not usable
    }
    // The slot is filled in either case, so later selects of it find a brush.
    canvas_.PutObject(f.index, brush);
  }

  void Blit(TEmfRecord type, const TByteReader& record, const TBlitParams& f) {
    // A record with no BITMAPINFO is a pattern operation; for AlphaBlend and TransparentBlt it
    // draws nothing.
    if (f.dib.cb_bmi == 0) {  // no bitmap: a pattern operation
      if (type == TEmfRecord::BitBlt || type == TEmfRecord::StretchBlt) canvas_.PatBlt(f.dest, f.rop);
      return;
    }
    auto dib = Dib(record, f.dib);
    // A bitmap that cannot be decoded draws nothing.
    if (!dib) return;
    switch (type) {
      case TEmfRecord::AlphaBlend:
        // Takes the source constant alpha byte and the per-pixel-alpha bit of the format byte; for
        // example, rop 0x01FF0000 gives alpha 255 with per-pixel alpha.
        canvas_.AlphaBlend(f.dest, *dib, f.src, (f.rop >> 16) & 0xFF, ((f.rop >> 24) & 0x01) != 0);
        break;
      case TEmfRecord::TransparentBlt: canvas_.TransparentBlt(f.dest, *dib, f.src, ColorFromColorRef(f.rop)); break;
      // BitBlt and StretchBlt with a bitmap.
      default: canvas_.StretchBlt(f.dest, &*dib, f.src, f.rop); break;
    }
  }

  void DiBits(const TByteReader& record, const TDiBitsParams& f) {
    auto dib = Dib(record, f.dib);
    if (!dib) return;
    // The source rectangle of StretchDIBits counts from the bottom row of a bottom-up bitmap.
    TSourceRect src = f.src;
    // Example: a bottom-up bitmap 100 rows high, with source Y 10 and height 20, gives 100 - 10 -
    // 20 = 70.
    if (dib->bottom_up) src.Y = dib->height - f.src.Y - f.src.H;
    canvas_.StretchBlt(f.dest, &*dib, src, f.rop);
  }

  // Reads the mesh indices from r, which TGradientParams::Read left just past the vertices.
  void GradientFill(TByteReader& r, const TGradientParams& f) {
    const std::vector<TGradientVertex>& v = f.vertices;
    const std::size_t per = f.IndicesPerMesh();
    // The budget is checked per mesh, so a large mesh count can stop early.
    for (std::size_t i = 0; i < f.meshes && canvas_.WithinBudget(); ++i) {
      std::uint32_t index[3] = {};
      // For rectangles the third entry is not read and stays zero.
      for (std::size_t k = 0; k < per; ++k) index[k] = r.U32();
      bool valid = true;
      for (std::size_t k = 0; k < per; ++k) valid = valid && index[k] < v.size();
      // A mesh with an out-of-range index is skipped, and the meshes after it still play.
      if (!valid) continue;
      // Mode 1 asks the canvas for a vertical rectangle gradient, mode 0 for a horizontal one.
      if (f.mode == 2) canvas_.GradientFillTriangle(v[index[0]], v[index[1]], v[index[2]]);
      else canvas_.GradientFillRect(v[index[0]], v[index[1]], f.mode == 1);
    }
  }

  // Decodes one record's fields with Decode and calls the matching canvas method. A failed Decode
  // leaves the canvas untouched, and r starts just after the type and size.
  void Record(TEmfRecord type, TByteReader& r) {
    using R = TEmfRecord;
    TGdiCanvas& c = canvas_;
    // Computed for every record but used only by the point-list cases.
    const bool small = SmallPoints(type);
    switch (type) {
      // Attributes and mapping.
      case R::SetWindowExtEx: if (auto f = Decode<TPointParams>(r)) c.SetWindowExt(f->value); break;
      case R::SetWindowOrgEx: if (auto f = Decode<TPointParams>(r)) c.SetWindowOrg(f->value); break;
      case R::SetViewportExtEx: if (auto f = Decode<TPointParams>(r)) c.SetViewportExt(f->value); break;
      case R::SetViewportOrgEx: if (auto f = Decode<TPointParams>(r)) c.SetViewportOrg(f->value); break;
      case R::SetBrushOrgEx: if (auto f = Decode<TPointParams>(r)) c.SetBrushOrg(f->value); break;
      case R::SetMapMode: if (auto f = Decode<TValueParams>(r)) c.SetMapMode(static_cast<int>(f->value)); break;
      case R::SetBkMode: if (auto f = Decode<TValueParams>(r)) c.SetBkMode(static_cast<int>(f->value)); break;
      case R::SetPolyFillMode: if (auto f = Decode<TValueParams>(r)) c.SetPolyFillMode(static_cast<int>(f->value)); break;
      case R::SetRop2: if (auto f = Decode<TValueParams>(r)) c.SetRop2(static_cast<int>(f->value)); break;
      case R::SetStretchBltMode: if (auto f = Decode<TValueParams>(r)) c.SetStretchMode(static_cast<int>(f->value)); break;
      case R::SetTextAlign: if (auto f = Decode<TValueParams>(r)) c.SetTextAlign(f->value); break;
      case R::SetTextColor: if (auto f = Decode<TColorParams>(r)) c.SetTextColor(f->value); break;
      case R::SetBkColor: if (auto f = Decode<TColorParams>(r)) c.SetBkColor(f->value); break;
      case R::SetArcDirection: if (auto f = Decode<TValueParams>(r)) c.SetArcDirection(static_cast<int>(f->value)); break;
      case R::SetMiterLimit: if (auto f = Decode<TValueParams>(r)) c.SetMiterLimit(f->value); break;
      case R::ScaleViewportExtEx:
        if (auto f = Decode<TScaleParams>(r)) c.ScaleViewportExt(f->xnum, f->xden, f->ynum, f->yden);
        break;
      case R::ScaleWindowExtEx:
        if (auto f = Decode<TScaleParams>(r)) c.ScaleWindowExt(f->xnum, f->xden, f->ynum, f->yden);
        break;
      case R::SetWorldTransform: if (auto f = Decode<TTransformParams>(r)) c.SetWorldTransform(f->m); break;
      case R::ModifyWorldTransform:
        if (auto f = Decode<TTransformParams, TTransformParams::ReadWithMode>(r)) c.ModifyWorldTransform(f->m, f->mode);
        break;
      case R::SaveDc: c.SaveDC(); break;
      // The value is reinterpreted as signed before it reaches RestoreDC.
      case R::RestoreDc: if (auto f = Decode<TValueParams>(r)) c.RestoreDC(static_cast<std::int32_t>(f->value)); break;

      // Clipping.
      case R::OffsetClipRgn: if (auto f = Decode<TPointParams>(r)) c.OffsetClipRegion(f->value); break;
      case R::ExcludeClipRect: if (auto f = Decode<TRectParams>(r)) c.ExcludeClipRect(f->value); break;
      case R::IntersectClipRect: if (auto f = Decode<TRectParams>(r)) c.IntersectClipRect(f->value); break;
      // The rectangles stay in device units.
      case R::ExtSelectClipRgn: if (auto f = Decode<TSelectClipParams>(r)) c.SelectClipDeviceRects(f->rects, f->mode); break;
      case R::SelectClipPath: if (auto f = Decode<TValueParams>(r)) c.SelectClipPath(static_cast<int>(f->value)); break;

      // The object table.
      case R::SelectObject: if (auto f = Decode<TValueParams>(r)) SelectObject(f->value); break;
      case R::DeleteObject: if (auto f = Decode<TValueParams>(r)) c.DeleteObject(f->value); break;
      case R::CreatePen: if (auto f = Decode<TPenParams>(r)) c.PutObject(f->index, f->pen); break;
      case R::ExtCreatePen: if (auto f = Decode<TExtPenParams>(r)) c.PutObject(f->index, f->pen); break;
      case R::CreateBrushIndirect: if (auto f = Decode<TBrushParams>(r)) c.PutObject(f->index, f->brush); break;
      case R::CreateMonoBrush:
      case R::CreateDibPatternBrushPt:
        if (auto f = Decode<TPatternBrushParams>(r)) PatternBrush(type, r, *f);
        break;
      case R::ExtCreateFontIndirectW: if (auto f = Decode<TFontParams>(r)) c.PutObject(f->index, f->font); break;
      // A palette only fills its slot with a placeholder, so later selects and deletes find an
      // object there.
      case R::CreatePalette: if (auto f = Decode<TValueParams>(r)) c.PutObject(f->value, TGdiPlaceholder{}); break;

      // Lines and shapes.
      case R::PolyBezier: case R::Polygon: case R::Polyline: case R::PolyBezierTo: case R::PolylineTo:
      case R::PolyBezier16: case R::Polygon16: case R::Polyline16: case R::PolyBezierTo16: case R::PolylineTo16:
        // small tells Read whether the points are 16-bit.
        if (auto f = Decode<TPolyParams>(r, small)) Poly(type, f->points);
        break;
      case R::PolyPolyline: case R::PolyPolyline16:
        if (auto f = Decode<TPolyPolyParams>(r, small)) c.PolyPolyline(f->figures);
        break;
      case R::PolyPolygon: case R::PolyPolygon16:
        if (auto f = Decode<TPolyPolyParams>(r, small)) c.PolyPolygon(f->figures);
        break;
      case R::PolyDraw: case R::PolyDraw16:
        if (auto f = Decode<TPolyDrawParams>(r, small)) c.PolyDraw(f->points, f->types);
        break;
      case R::SetPixelV: if (auto f = Decode<TSetPixelParams>(r)) c.SetPixel(f->point, f->color); break;
      case R::MoveToEx: if (auto f = Decode<TPointParams>(r)) c.MoveTo(f->value); break;
      case R::LineTo: if (auto f = Decode<TPointParams>(r)) c.LineTo(f->value); break;
      case R::AngleArc: if (auto f = Decode<TAngleArcParams>(r)) c.AngleArc(f->centre, f->radius, f->start, f->sweep); break;
      case R::Ellipse: if (auto f = Decode<TRectParams>(r)) c.Ellipse(f->value); break;
      case R::Rectangle: if (auto f = Decode<TRectParams>(r)) c.Rectangle(f->value); break;
      case R::RoundRect: if (auto f = Decode<TRoundRectParams>(r)) c.RoundRect(f->box, f->width, f->height); break;
      case R::Arc: if (auto f = Decode<TArcParams>(r)) c.Arc(f->box, f->start, f->end); break;
      case R::Chord: if (auto f = Decode<TArcParams>(r)) c.Chord(f->box, f->start, f->end); break;
      case R::Pie: if (auto f = Decode<TArcParams>(r)) c.Pie(f->box, f->start, f->end); break;
      case R::ArcTo: if (auto f = Decode<TArcParams>(r)) c.ArcTo(f->box, f->start, f->end); break;

      // Paths.
      case R::BeginPath: c.BeginPath(); break;
      case R::EndPath: c.EndPath(); break;
      case R::CloseFigure: c.CloseFigure(); break;
      case R::FillPath: c.FillPath(); break;
      case R::StrokeAndFillPath: c.StrokeAndFillPath(); break;
      case R::StrokePath: c.StrokePath(); break;
      case R::WidenPath: c.WidenPath(); break;
      case R::AbortPath: c.AbortPath(); break;

      // Regions.
      case R::FillRgn: case R::FrameRgn: case R::InvertRgn: case R::PaintRgn:
        // type tells Read which fields the record has.
        if (auto f = Decode<TRegionParams>(r, type)) Region(type, *f);
        break;

      // Bitmaps and gradients.
      case R::BitBlt: case R::StretchBlt: case R::AlphaBlend: case R::TransparentBlt:
        // The record's reader is passed as well, because the bitmap lies at offsets into it.
        if (auto f = Decode<TBlitParams>(r, type)) Blit(type, r, *f);
        break;
      case R::SetDiBitsToDevice: case R::StretchDiBits:
        if (auto f = Decode<TDiBitsParams>(r, type)) DiBits(r, *f);
        break;
      // GradientFill continues reading the indices from r after Decode.
      case R::GradientFill: if (auto f = Decode<TGradientParams>(r)) GradientFill(r, *f); break;

      // Text: bounds, graphics mode and scales, then the EMRTEXT.
      case R::ExtTextOutA: case R::ExtTextOutW: Text(r, 8 + 16 + 12, type == R::ExtTextOutW); break;
      // wide picks UTF-16 text over 8-bit text.
      case R::PolyTextOutA: case R::PolyTextOutW: PolyTextOut(r, type == R::PolyTextOutW); break;
      case R::SmallTextOut: if (auto f = Decode<TSmallTextParams>(r)) SmallTextOut(*f); break;
      default: break;  // comments (EMF+ included), palettes, colour management and the rest
    }
  }

  // Only end is read from it.
  const TEmfInfo& info_;
  TGdiCanvas& canvas_;
};

void PlayEmf(std::span<const std::uint8_t> bytes, const TRect& dest, const TCanvasTarget& tile) {
  const TEmfInfo info = ReadEmfInfo(bytes);
  // The frame in reference-device pixels is what the destination rectangle shows.
  const double per_mm_x = double(info.device[0]) / info.millimeters[0];
  // Pixels per millimetre of the reference device; for example, 1920 pixels over 508 mm give about
  // 3.78.
  const double per_mm_y = double(info.device[1]) / info.millimeters[1];
  // Frame corners in device pixels. A left edge of 1000 (10 mm) at 3.78 pixels per mm lands near
  // 37.8.
  const double fx0 = info.frame[0] * per_mm_x / 100, fy0 = info.frame[1] * per_mm_y / 100;
  const double fx1 = info.frame[2] * per_mm_x / 100, fy1 = info.frame[3] * per_mm_y / 100;
  TCanvasSetup setup = CanvasSetupShowing({fx0, fy0, fx1, fy1}, dest);
  setup.DevicePerMmX = per_mm_x;
  setup.DevicePerMmY = per_mm_y;
  // At least one slot, even when the header asks for none.
  setup.ObjectSlots = std::max<std::size_t>(info.objects, 1);
  TGdiCanvas canvas(tile, setup);
  // info and canvas are locals that outlive the temporary player.
  TEmfPlayer(info, canvas).Play(bytes);
}

}  // namespace

std::unique_ptr<TGraphic> DecodeEmf(std::span<const std::uint8_t> bytes) {
  // An invalid header throws before anything is copied.
  const TEmfInfo info = ReadEmfInfo(bytes);
  const std::int64_t width = FramePixels(std::int64_t{info.frame[2]} - info.frame[0], info.device[0], info.millimeters[0]);
  const std::int64_t height = FramePixels(std::int64_t{info.frame[3]} - info.frame[1], info.device[1], info.millimeters[1]);
  // A size that PictureSizeWithinCap refuses is rejected through Invalid.
  if (!PictureSizeWithinCap(width, height)) Invalid();
  // Copies bytes only up to total. PlayEmf, passed in as the player, runs ReadEmfInfo again on the
  // bytes it is given.
  return std::make_unique<TMetafileGraphic>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + info.total),
                                            static_cast<int>(width), static_cast<int>(height), PlayEmf);
}

}  // namespace plv
