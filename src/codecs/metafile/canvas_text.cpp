// Text of the GDI canvas: fonts through cairo's font selection (fontconfig picks the closest
// installed face), glyphs placed one by one at the metafile's advances, drawn without
// antialiasing like everything else the canvas draws.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "codecs/metafile/canvas_helpers.h"
#include "codecs/metafile/gdi_canvas.h"
#include "codecs/metafile/metafile_text.h"

namespace plv {

// The font of one text record at its size on the tile.
struct TGdiCanvas::TTextFont {
  TCairoScaledFont scaled;
  double em = 0;       // pixels per em
  double stretch = 1;  // the width's stretch of the face
  double ascent = 0, descent = 0;
  double angle = 0;    // of the baseline, clockwise on the tile
  TPointD dir, down;   // along the baseline, and across it downwards
};

// The glyphs of one text record, placed on the tile.
struct TGdiCanvas::TTextRun {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<double> advances;  // tile pixels along the baseline
  double total = 0;
  TPointD baseline;  // where the first glyph sits
};

cairo_font_face_t* TGdiCanvas::FontFace(const TGdiFont& font) {
  const bool italic = font.Italic, bold = font.Weight >= 600;
  std::string family = font.Face;
  // Only printable characters name a family; anything else asks for the default face.
  family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
               family.end());
  if (family.empty()) family = "sans-serif";
  const auto key = std::make_tuple(family, italic, bold);
  auto found = faces_.find(key);
  if (found != faces_.end()) return found->second.get();
  if (faces_.size() >= 256) return faces_.begin()->second.get();  // endless distinct faces: reuse one
  TCairoFontFace face(cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                 bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL));
  return faces_.emplace(key, std::move(face)).first->second.get();
}

// The face at the record's size: the LOGFONT height (negative: the character height, positive:
// the cell height) and average width turned into an em size and a stretch on the tile, and the
// baseline's direction from the world transform's rotation and the font's escapement.
bool TGdiCanvas::MakeTextFont(const TGdiFont& font, const cairo_matrix_t& m, TTextFont& out) {
  const double scale_x = std::hypot(m.xx, m.yx), scale_y = std::hypot(m.xy, m.yy);
  const bool world_identity = state_.world.xx == 1 && state_.world.yx == 0 && state_.world.xy == 0 && state_.world.yy == 1;
  const double base_angle = world_identity ? 0 : std::atan2(m.yx, m.xx);
  out.angle = base_angle - font.Escapement * std::numbers::pi / 1800;
  out.dir = {std::cos(out.angle), std::sin(out.angle)};
  out.down = {-std::sin(out.angle), std::cos(out.angle)};

  cairo_font_face_t* face = FontFace(font);
  const TCairoFontOptions options(cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);

  // Metrics of the face at 1 pixel per em turn the LOGFONT height into an em size.
  const TCairoScaledFont unit(cairo_scaled_font_create(face, &identity, &identity, options.get()));
  cairo_font_extents_t unit_extents;
  cairo_scaled_font_extents(unit.get(), &unit_extents);
  const double unit_cell = std::max(0.1, unit_extents.ascent + unit_extents.descent);
  double em;
  if (font.Height == 0) em = 16 / unit_cell;  // GDI's default: a cell of about 16 pixels
  else if (font.Height < 0) em = -font.Height * scale_y;
  else em = font.Height * scale_y / unit_cell;
  if (!std::isfinite(em) || em < 0.5) return false;
  out.em = em = std::min(em, setup_.MaxFontPixels);
  if (font.Width != 0) {
    // GDI's average character width: the mean advance of the lower-case letters.
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
      const char s[2] = {c, 0};
      cairo_text_extents_t e;
      cairo_scaled_font_text_extents(unit.get(), s, &e);
      sum += e.x_advance;
    }
    const double average = sum / 26 * em;
    if (average > 0) out.stretch = std::clamp(std::fabs(font.Width) * scale_x / average, 0.01, 100.0);
  }
  out.ascent = unit_extents.ascent * em;
  out.descent = unit_extents.descent * em;

  cairo_matrix_t font_matrix, rotation;
  cairo_matrix_init_scale(&font_matrix, em * out.stretch, em);
  cairo_matrix_init_rotate(&rotation, out.angle);
  cairo_matrix_multiply(&font_matrix, &font_matrix, &rotation);
  out.scaled.reset(cairo_scaled_font_create(face, &font_matrix, &identity, options.get()));
  return cairo_scaled_font_status(out.scaled.get()) == CAIRO_STATUS_SUCCESS;
}

// One glyph per character, advanced by the metafile's own distances when it gives them.
TGdiCanvas::TTextRun TGdiCanvas::ShapeText(const TTextFont& font, std::u32string_view text, std::span<const double> dx,
                                           double scale_x) const {
  TTextRun run;
  run.glyphs.reserve(text.size());
  run.advances.reserve(text.size());
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A NUL is a character here, not the end of the text.
    utf8 = text[i] == 0 ? std::string(1, '\0') : ToUtf8(text.substr(i, 1));
    cairo_glyph_t* list = nullptr;
    int count = 0;
    double advance = 0;
    const bool found = cairo_scaled_font_text_to_glyphs(font.scaled.get(), 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                        &list, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS;
    const TCairoGlyphs glyphs(list);
    if (found && count > 0) {
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(font.scaled.get(), glyphs.get(), 1, &e);
      advance = e.x_advance * font.dir.X + e.y_advance * font.dir.Y;
      run.glyphs.push_back({glyphs.get()[0].index, 0, 0});
    } else {
      run.glyphs.push_back({0, 0, 0});
    }
    if (i < dx.size()) advance = std::isfinite(dx[i]) ? std::clamp(dx[i], -1e7, 1e7) * scale_x : 0;
    else advance += state_.char_extra * scale_x;
    run.advances.push_back(advance);
  }
  for (double a : run.advances) run.total += a;
  return run;
}

// Places the run by the text alignment around ref (tile pixels), moves the current position
// when the alignment says so, and drops the glyphs that cannot show on the tile.
void TGdiCanvas::PlaceText(TTextRun& run, const TTextFont& font, TPointD ref, double scale_x) {
  TPointD origin = ref;
  switch (state_.text_align & taHorizontalMask) {
    case taCenter: origin = {origin.X - font.dir.X * run.total / 2, origin.Y - font.dir.Y * run.total / 2}; break;
    case taRight: origin = {origin.X - font.dir.X * run.total, origin.Y - font.dir.Y * run.total}; break;
    default: break;
  }
  const std::uint32_t vertical = state_.text_align & taVerticalMask;
  const double drop = vertical == taBaseline ? 0 : vertical == taBottom ? -font.descent : font.ascent;
  run.baseline = {origin.X + font.down.X * drop, origin.Y + font.down.Y * drop};

  if ((state_.text_align & taUpdateCp) != 0 && scale_x > 0) {
    const double logical = run.total / scale_x;
    switch (state_.text_align & taHorizontalMask) {
      case taCenter: break;
      case taRight: state_.current.X -= logical; break;
      default: state_.current.X += logical; break;
    }
  }

  double pen = 0;
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    run.glyphs[i].x = std::clamp(run.baseline.X + font.dir.X * pen, -kCoordLimit, kCoordLimit);
    run.glyphs[i].y = std::clamp(run.baseline.Y + font.dir.Y * pen, -kCoordLimit, kCoordLimit);
    pen += run.advances[i];
  }
  const double margin = 2 * font.em * std::max(1.0, font.stretch);
  std::erase_if(run.glyphs, [&](const cairo_glyph_t& g) {
    return g.x < -margin || g.y < -margin || g.x > target_.Width + margin || g.y > target_.Height + margin;
  });
}

// A strip along the whole run, from..to below the baseline.
TGdiCanvas::TDevPath TGdiCanvas::TextBand(const TTextRun& run, const TTextFont& font, double from, double to) const {
  auto corner = [&](double along, double across) {
    return TPointD{run.baseline.X + font.dir.X * along + font.down.X * across,
                   run.baseline.Y + font.dir.Y * along + font.down.Y * across};
  };
  TDevPath p;
  p.MoveTo(corner(0, from));
  p.LineTo(corner(run.total, from));
  p.LineTo(corner(run.total, to));
  p.LineTo(corner(0, to));
  p.Close();
  return p;
}

// Inside a path bracket the glyphs' outlines join the path.
void TGdiCanvas::AppendTextOutline(const TTextFont& font, const TTextRun& run) {
  cairo_set_scaled_font(cr_.get(), font.scaled.get());
  cairo_new_path(cr_.get());
  cairo_glyph_path(cr_.get(), run.glyphs.data(), static_cast<int>(run.glyphs.size()));
  const TCairoPath outline(cairo_copy_path(cr_.get()));
  for (int i = 0; outline && i < outline->num_data; i += outline->data[i].header.length) {
    const cairo_path_data_t* d = &outline->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: path_.MoveTo({d[1].point.x, d[1].point.y}); break;
      case CAIRO_PATH_LINE_TO: path_.LineTo({d[1].point.x, d[1].point.y}); break;
      case CAIRO_PATH_CURVE_TO:
        path_.CurveTo({d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y}, {d[3].point.x, d[3].point.y});
        break;
      case CAIRO_PATH_CLOSE_PATH: path_.Close(); break;
    }
  }
  cairo_new_path(cr_.get());
}

// The background of an opaque background mode (unless the record paints its own rectangle), the
// glyphs in the text colour inside the record's clip rectangle, underline and strike-out.
void TGdiCanvas::PaintText(const TGdiFont& gdi_font, const TTextFont& font, const TTextRun& run, std::uint32_t options,
                           const TRectD* rect) {
  WithCopyPen([&] {
    if (state_.bk_mode == bkOpaque && !(rect && (options & etoOpaque))) {
      TGdiBrush background;
      background.Color = state_.bk_color;
      FillDevPath(TextBand(run, font, -font.ascent, font.descent), &background);
    }
    ApplyClip();  // before the save, so that the restore keeps it
    cairo_save(cr_.get());
    if (rect && (options & etoClipped)) {
      TDevPath fill, stroke;
      BoxOutline(fill, stroke, *rect, 0, 0);
      EmitPath(cr_.get(), fill, 0);
      cairo_clip(cr_.get());
    }
    cairo_set_scaled_font(cr_.get(), font.scaled.get());
    SetSourceColor(cr_.get(), state_.text_color);
    cairo_show_glyphs(cr_.get(), run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    const double thickness = std::max(1.0, std::round(font.em / 14));
    if (gdi_font.Underline) {
      const double at = std::max(1.0, std::round(font.descent / 2));
      EmitPath(cr_.get(), TextBand(run, font, at, at + thickness), 0);
      cairo_fill(cr_.get());
    }
    if (gdi_font.StrikeOut) {
      const double at = -std::round(font.ascent * 0.3);
      EmitPath(cr_.get(), TextBand(run, font, at - thickness, at), 0);
      cairo_fill(cr_.get());
    }
    cairo_restore(cr_.get());
  });
  AddWorkArea(std::min(std::fabs(run.total) + font.em, 1e7) * font.em);
}

void TGdiCanvas::TextOut(TPointD ref, std::uint32_t options, const TRectD* rect, std::u32string_view text,
                         std::span<const double> dx) {
  const TGdiFont default_font;
  const TGdiFont& gdi_font = state_.font ? *state_.font : default_font;
  const cairo_matrix_t m = LogicalToTile();
  const double scale_x = std::hypot(m.xx, m.yx), scale_y = std::hypot(m.xy, m.yy);
  if (!std::isfinite(scale_x) || !std::isfinite(scale_y)) return;

  // The opaque rectangle is painted even when there is no text.
  if (rect && (options & etoOpaque) && !InPath()) {
    TGdiBrush background;
    background.Color = state_.bk_color;
    TDevPath fill, stroke;
    BoxOutline(fill, stroke, *rect, 0, 0);
    WithCopyPen([&] { FillDevPath(fill, &background); });
  }
  // Glyph indices belong to the font the metafile was made with, which is not here: drawing them
  // with another face would show wrong letters, so such text is left out.
  if (text.empty() || (options & etoGlyphIndex)) return;
  if (state_.text_align & taUpdateCp) ref = state_.current;

  TTextFont font;
  if (!MakeTextFont(gdi_font, m, font)) return;
  TTextRun run = ShapeText(font, text, dx, scale_x);
  PlaceText(run, font, ToTile(ref), scale_x);
  if (InPath()) {
    AppendTextOutline(font, run);
    return;
  }
  PaintText(gdi_font, font, run, options, rect);
}

}  // namespace plv
