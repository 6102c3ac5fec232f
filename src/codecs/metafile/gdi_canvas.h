#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "codecs/metafile/cairo_handles.h"
#include "codecs/metafile/gdi_objects.h"
#include "codecs/metafile/metafile_dib.h"

namespace plv {

struct TPointD {
  double X = 0;
  double Y = 0;
};

// Tile coordinates are clamped to this range before they are drawn: cairo's fixed-point
// rasteriser holds about +-8 million, and nothing a few thousand pixels off the tile shows.
constexpr double kCoordLimit = 1 << 21;

inline double ClampCoord(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// The first pixel whose centre lies at or after v: where a filled area that starts (or ends) at v
// starts (or ends).
inline int PixelEdge(double v) { return static_cast<int>(std::ceil(ClampCoord(v) - 0.5)); }

// Where one playback draws: a tile of the destination, as a premultiplied ARGB32 cairo surface.
struct TCanvasTarget {
  cairo_surface_t* Surface = nullptr;
  int Width = 0;
  int Height = 0;
  int OriginX = 0;  // surface coordinates of the tile's (0, 0)
  int OriginY = 0;
};

// What a metafile format tells the canvas about its device space.
struct TCanvasSetup {
  cairo_matrix_t DeviceToSurface{1, 0, 0, 1, 0, 0};  // device units to destination surface pixels
  double DevicePerMmX = 96 / 25.4;                   // device units per millimetre, for the metric modes
  double DevicePerMmY = 96 / 25.4;
  double MaxFontPixels = 4096;  // text larger than this on the destination is drawn at this size
  std::size_t ObjectSlots = 0;  // size of the object table
};

// The mapping and the text limit of a playback that shows the device-space rectangle box in
// dest; the rest keeps its defaults.
TCanvasSetup CanvasSetupShowing(const TRectD& box, const TRect& dest);

enum TMapMode : int {
  mmText = 1, mmLoMetric = 2, mmHiMetric = 3, mmLoEnglish = 4, mmHiEnglish = 5, mmTwips = 6, mmIsotropic = 7,
  mmAnisotropic = 8,
};
enum TBkMode : int { bkTransparent = 1, bkOpaque = 2 };
enum TPolyFillMode : int { pfAlternate = 1, pfWinding = 2 };
enum TRegionMode : int { rgnAnd = 1, rgnOr = 2, rgnXor = 3, rgnDiff = 4, rgnCopy = 5 };
enum TTextAlign : std::uint32_t {
  taUpdateCp = 1, taRight = 2, taCenter = 6, taHorizontalMask = 6, taBottom = 8, taBaseline = 24, taVerticalMask = 24,
};
enum TTextOptions : std::uint32_t { etoOpaque = 2, etoClipped = 4, etoGlyphIndex = 0x10, etoPdy = 0x2000 };
enum TStretchMode : int { smBlackOnWhite = 1, smWhiteOnBlack = 2, smColorOnColor = 3, smHalftone = 4 };

constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kPatCopy = 0x00F00021;

// A destination rectangle of a bitmap record: origin and extent in logical units (either may be
// negative, which mirrors the bitmap).
struct TBlitRect {
  double X = 0, Y = 0, W = 0, H = 0;
};

// A source rectangle inside a DIB, in pixels from its top-left corner.
struct TSourceRect {
  double X = 0, Y = 0, W = 0, H = 0;
};

struct TGradientVertex {
  TPointD Point;
  TColor32 Color = 0;
};

// The device context a metafile plays into: the GDI drawing state (objects, colours, modes, the
// mapping from logical to device units, the clip region, the path) over a cairo surface.
//
// Drawing is not antialiased, as GDI draws metafiles: every pixel is either painted or left as
// it was, so what a picture covers is exact. A logical point maps to the centre of a device
// pixel for lines (GDI's pixel grid) and filled areas cover the pixels whose centres are inside.
class TGdiCanvas {
 public:
  TGdiCanvas(const TCanvasTarget& target, const TCanvasSetup& setup);
  ~TGdiCanvas();
  TGdiCanvas(const TGdiCanvas&) = delete;
  TGdiCanvas& operator=(const TGdiCanvas&) = delete;

  // False once the playback has used up its budget of painted pixels; the player stops then.
  bool WithinBudget() const { return work_ <= kWorkBudget; }
  std::int64_t& DibBudget() { return dib_budget_; }

  // Mapping (canvas_mapping.cpp).
  void SetMapMode(int mode);
  void SetWindowOrg(TPointD p) { state_.window_org = p; }
  void SetWindowExt(TPointD e);
  void SetViewportOrg(TPointD p) { state_.viewport_org = p; }
  void SetViewportExt(TPointD e);
  void OffsetWindowOrg(TPointD d) { state_.window_org = {state_.window_org.X + d.X, state_.window_org.Y + d.Y}; }
  void OffsetViewportOrg(TPointD d) { state_.viewport_org = {state_.viewport_org.X + d.X, state_.viewport_org.Y + d.Y}; }
  void ScaleWindowExt(double xnum, double xden, double ynum, double yden);
  void ScaleViewportExt(double xnum, double xden, double ynum, double yden);
  // World transform (EMF): eM11, eM12, eM21, eM22, eDx, eDy. mode: 1 identity, 2 left multiply, 3 right multiply, 4 set.
  void SetWorldTransform(const double (&m)[6]);
  void ModifyWorldTransform(const double (&m)[6], std::uint32_t mode);

  // Attributes (canvas_state.cpp).
  void SetBkColor(TColor32 c) { state_.bk_color = c; }
  void SetBkMode(int mode) { if (mode == bkTransparent || mode == bkOpaque) state_.bk_mode = mode; }
  void SetTextColor(TColor32 c) { state_.text_color = c; }
  void SetTextAlign(std::uint32_t align) { state_.text_align = align; }
  void SetTextCharExtra(double extra) { state_.char_extra = extra; }
  void SetPolyFillMode(int mode) { if (mode == pfAlternate || mode == pfWinding) state_.fill_mode = mode; }
  void SetRop2(int rop) { if (rop >= 1 && rop <= 16) state_.rop2 = rop; }
  void SetStretchMode(int mode) { state_.stretch_mode = mode; }
  void SetArcDirection(int dir) { if (dir == 1 || dir == 2) state_.arc_clockwise = dir == 2; }
  void SetMiterLimit(double limit) { if (limit >= 1 && limit < 1e6) state_.miter_limit = limit; }
  void SetBrushOrg(TPointD p) { state_.brush_org = p; }
  void SaveDC();
  void RestoreDC(int which);

  // The object table (canvas_state.cpp).
  std::size_t ObjectSlots() const { return objects_.size(); }
  void PutObject(std::size_t index, TGdiObject object);  // EMF: explicit slot
  void AddObject(TGdiObject object);                     // WMF: the lowest free slot
  void SelectObject(std::size_t index);
  void SelectStockObject(std::uint32_t stock);
  void DeleteObject(std::size_t index);
  // The object in slot index when it is a T; nullptr otherwise.
  template <class T>
  const T* Object(std::size_t index) const {
    return index < objects_.size() && objects_[index] ? std::get_if<T>(objects_[index].get()) : nullptr;
  }

  // Lines and shapes, in logical units (canvas_shapes.cpp).
  void MoveTo(TPointD p);
  void LineTo(TPointD p);
  void Polyline(std::span<const TPointD> points);
  void PolylineTo(std::span<const TPointD> points);
  void PolyBezier(std::span<const TPointD> points);
  void PolyBezierTo(std::span<const TPointD> points);
  void PolyDraw(std::span<const TPointD> points, std::span<const std::uint8_t> types);
  void PolyPolyline(const std::vector<std::vector<TPointD>>& lines);
  void Polygon(std::span<const TPointD> points);
  void PolyPolygon(const std::vector<std::vector<TPointD>>& polygons);
  void Rectangle(const TRectD& box);
  void RoundRect(const TRectD& box, double corner_width, double corner_height);
  void Ellipse(const TRectD& box);
  void Arc(const TRectD& box, TPointD start, TPointD end);
  void ArcTo(const TRectD& box, TPointD start, TPointD end);
  void Chord(const TRectD& box, TPointD start, TPointD end);
  void Pie(const TRectD& box, TPointD start, TPointD end);
  void AngleArc(TPointD centre, double radius, double start_degrees, double sweep_degrees);
  void SetPixel(TPointD p, TColor32 color);
  void FillRegion(const TGdiRegion& region, const TGdiBrush* brush);  // nullptr: the selected brush
  void FrameRegion(const TGdiRegion& region, const TGdiBrush& brush, double w, double h);
  void InvertRegion(const TGdiRegion& region);

  // Text (canvas_text.cpp): the reference point, ExtTextOut options, the optional rectangle, the characters and
  // their advances in logical units (empty: the font's own).
  void TextOut(TPointD ref, std::uint32_t options, const TRectD* rect, std::u32string_view text,
               std::span<const double> dx);
  // The character set of the selected font, for the players' conversion of 8-bit text.
  std::uint8_t FontCharSet() const;

  // Paths (canvas_clip.cpp).
  void BeginPath();
  void EndPath() { state_recording_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void WidenPath() { path_widened_ = true; }
  void SelectClipPath(int mode);

  // Clipping (canvas_clip.cpp): rectangles in logical units; regions of EMF in device units.
  void IntersectClipRect(const TRectD& box);
  void ExcludeClipRect(const TRectD& box);
  void OffsetClipRegion(TPointD offset);
  void SelectClipDeviceRects(std::span<const TRectD> rects, int mode);  // mode rgnCopy with no rects: no clip
  void SelectClipRegion(const TGdiRegion* region);                     // WMF: logical units, nullptr: no clip

  // Bitmaps (canvas_blit.cpp). rop is a ternary raster operation; source may be nullptr for operations without one.
  void StretchBlt(const TBlitRect& dest, const TDib* source, const TSourceRect& src, std::uint32_t rop);
  void PatBlt(const TBlitRect& dest, std::uint32_t rop) { StretchBlt(dest, nullptr, {}, rop); }
  void AlphaBlend(const TBlitRect& dest, const TDib& source, const TSourceRect& src, int constant_alpha, bool source_alpha);
  void TransparentBlt(const TBlitRect& dest, const TDib& source, const TSourceRect& src, TColor32 transparent);
  void GradientFillRect(const TGradientVertex& a, const TGradientVertex& b, bool vertical);
  void GradientFillTriangle(const TGradientVertex& a, const TGradientVertex& b, const TGradientVertex& c);

 private:
  static constexpr std::int64_t kWorkBudget = std::int64_t{1} << 34;
  static constexpr std::size_t kMaxSavedStates = 4096;

  // A path in tile pixel coordinates.
  struct TDevPath {
    enum Op : std::uint8_t { opMove, opLine, opCurve, opClose };
    std::vector<Op> ops;
    std::vector<TPointD> points;  // Move and Line take one point, Curve three
    void MoveTo(TPointD p) { ops.push_back(opMove); points.push_back(p); }
    void LineTo(TPointD p) { ops.push_back(opLine); points.push_back(p); }
    void CurveTo(TPointD a, TPointD b, TPointD c) { ops.push_back(opCurve); points.insert(points.end(), {a, b, c}); }
    void Close() { if (!ops.empty() && ops.back() != opClose) ops.push_back(opClose); }
    bool Empty() const { return ops.empty(); }
    void Clear() { ops.clear(); points.clear(); }
    void Append(const TDevPath& other);
    // The box around all points (curves stay inside their control points), clamped.
    struct TBounds {
      double x0 = kCoordLimit, y0 = kCoordLimit, x1 = -kCoordLimit, y1 = -kCoordLimit;
    };
    TBounds Bounds() const {
      TBounds b;
      for (const TPointD& p : points) {
        b.x0 = std::min(b.x0, ClampCoord(p.X)); b.x1 = std::max(b.x1, ClampCoord(p.X));
        b.y0 = std::min(b.y0, ClampCoord(p.Y)); b.y1 = std::max(b.y1, ClampCoord(p.Y));
      }
      return b;
    }
  };

  struct TDcState {
    std::shared_ptr<const TGdiPen> pen;
    std::shared_ptr<const TGdiBrush> brush;
    std::shared_ptr<const TGdiFont> font;
    TColor32 text_color = clBlack32;
    TColor32 bk_color = clWhite32;
    int bk_mode = bkOpaque;
    std::uint32_t text_align = 0;
    double char_extra = 0;
    int fill_mode = pfAlternate;
    int rop2 = 13;  // R2_COPYPEN
    int stretch_mode = smBlackOnWhite;
    bool arc_clockwise = false;
    double miter_limit = 10;
    TPointD brush_org;
    int map_mode = mmText;
    TPointD window_org, window_ext{1, 1}, viewport_org, viewport_ext{1, 1};
    cairo_matrix_t world{1, 0, 0, 1, 0, 0};
    TPointD current;  // logical
    TSharedRegion clip;  // tile pixels; nullptr: no clip region
  };

  // Transforms (canvas_mapping.cpp).
  cairo_matrix_t PageMatrix() const;
  cairo_matrix_t LogicalToTile() const;
  TPointD ToTile(TPointD p) const;
  bool AxisAligned(const cairo_matrix_t& m) const { return m.xy == 0 && m.yx == 0; }
  double ScaleX() const;  // tile pixels per logical unit along x
  double ScaleY() const;

  // Geometry builders, in tile pixels (canvas_shapes.cpp).
  enum class TArcKind { Open, Chord, Pie };
  void AppendPolyline(TDevPath& path, std::span<const TPointD> points, bool move_first) const;
  void AppendBeziers(TDevPath& path, std::span<const TPointD> points, bool move_first) const;
  void BoxOutline(TDevPath& fill, TDevPath& stroke, const TRectD& box, double rw, double rh) const;
  void ArcOutline(TDevPath& path, const TRectD& box, TPointD start, TPointD end, TArcKind kind, bool shrink, bool move_first) const;
  void EllipticArc(TDevPath& path, const cairo_matrix_t& unit_to_tile, double from, double sweep, bool move_first) const;

  // Painting (canvas_paint.cpp).
  void ApplyClip();
  static void EmitPath(cairo_t* cr, const TDevPath& path, double offset);
  bool PrepareBrush(const TGdiBrush& brush);
  // The width of pen's line in tile pixels: one for cosmetic pens, whole pixels for the others.
  double PenPixels(const TGdiPen& pen) const;
  bool PreparePen(const TGdiPen& pen, const TDevPath& path, bool& opaque_gaps);
  std::vector<double> PenDashes(const TGdiPen& pen, double width, const TDevPath& path) const;
  void RasterOpStroke(const TDevPath& path, double offset, TColor32 color);
  std::vector<std::vector<TPointD>> Flatten(const TDevPath& path) const;  // closed polygons, clamped
  std::vector<std::vector<std::pair<int, int>>> ClipRows(int top, int bottom) const;  // clip intervals per row
  static constexpr int kR2Nop = 11;
  static constexpr int kR2CopyPen = 13;
  void FillDevPath(const TDevPath& path, const TGdiBrush* brush);
  void StrokeDevPath(const TDevPath& path, double offset);
  // Lines: added to the path being recorded, or stroked at once.
  void AddOrStroke(const TDevPath& path);
  // Lines from the current position: append continues the open figure of the path being recorded
  // (or one started there), or a path of their own that is stroked at once.
  void DrawFromCurrent(const std::function<void(TDevPath&)>& append);
  // A path that starts with a move to the current position: it continues the open figure of the
  // path being recorded, or is stroked at once.
  void ContinueOrStroke(TDevPath& path);
  void DrawShape(const TDevPath& fill, const TDevPath& stroke, double stroke_offset);
  void AddWork(const TDevPath& path, double margin);
  void AddWorkArea(double area) { work_ += static_cast<std::int64_t>(std::min(area, 1e15)); }
  bool InPath() const { return state_recording_; }
  void ResetCairoState();
  // Runs paint with the raster operation R2_COPYPEN, as GDI paints backgrounds and plain copies.
  template <class Paint>
  void WithCopyPen(Paint paint) {
    const int saved = state_.rop2;
    state_.rop2 = kR2CopyPen;
    paint();
    state_.rop2 = saved;
  }

  // Clipping helpers.
  TSharedRegion CurrentClip() const;  // a copy of the clip, or the whole tile when there is none
  void SetClip(TSharedRegion region);
  TSharedRegion RectsToRegion(std::span<const TRectD> rects, bool logical) const;
  void CombineClip(const TSharedRegion& region, int mode);
  TSharedRegion RasterizeToRegion(const TDevPath& path, int fill_mode);

  // Text helpers.
  struct TTextFont;
  struct TTextRun;
  cairo_font_face_t* FontFace(const TGdiFont& font);
  bool MakeTextFont(const TGdiFont& font, const cairo_matrix_t& m, TTextFont& out);
  TTextRun ShapeText(const TTextFont& font, std::u32string_view text, std::span<const double> dx, double scale_x) const;
  void PlaceText(TTextRun& run, const TTextFont& font, TPointD ref, double scale_x);
  void AppendTextOutline(const TTextFont& font, const TTextRun& run);
  void PaintText(const TGdiFont& gdi_font, const TTextFont& font, const TTextRun& run, std::uint32_t options, const TRectD* rect);
  TDevPath TextBand(const TTextRun& run, const TTextFont& font, double from, double to) const;

  // Blit helpers.
  void StretchBltRotated(const TBlitRect& dest, const TDib* source, const TSourceRect& src, std::uint32_t rop);
  void HalftoneShrink(double x0, double y0, double x1, double y1, const TDib& source, const TSourceRect& src);

  // Pixel access for raster operations.
  // Calls fn for each rectangle of the clip region inside the tile rectangle (x0, y0)-(x1, y1),
  // rounded to pixel edges, with the pixels ready for direct access.
  void ForEachClipRect(double x0, double y0, double x1, double y1, const std::function<void(const cairo_rectangle_int_t&)>& fn);
  std::uint32_t& PixelAt(int x, int y) { return pixels_[static_cast<std::ptrdiff_t>(y) * stride_ + x]; }
  // Calls put(pixel, source pixel) for each tile pixel of an axis-aligned destination inside the
  // clip, with the source pixel its centre falls in; rotated destinations are skipped.
  template <class Put>
  void ForEachSourcePixel(const TBlitRect& dest, const TDib& source, const TSourceRect& src, Put put);
  TColor32 BrushPixel(const TGdiBrush* brush, int x, int y) const;
  TColor32 PatternPixel(const TDib& pattern, int u, int v) const;

  TCanvasTarget target_;
  TCanvasSetup setup_;
  TCairoContext cr_;
  std::uint32_t* pixels_ = nullptr;
  int stride_ = 0;  // in pixels

  TDcState state_;
  std::vector<TDcState> saved_;
  std::vector<std::shared_ptr<const TGdiObject>> objects_;
  std::size_t first_free_ = 0;  // no free slot of the object table lies below this one
  std::shared_ptr<const TGdiPen> dc_pen_;
  std::shared_ptr<const TGdiBrush> dc_brush_;

  bool state_recording_ = false;
  bool path_widened_ = false;
  TDevPath path_;
  TSharedRegion applied_clip_;
  bool clip_applied_ = false;

  std::map<std::tuple<std::string, bool, bool>, TCairoFontFace> faces_;
  std::int64_t work_ = 0;
  std::int64_t dib_budget_ = kMaxPictureSize;
};

}  // namespace plv
