// Text of the GDI canvas: fonts through cairo's font selection (fontconfig picks the closest
// installed face), glyphs placed one by one at the metafile's advances, drawn without
// antialiasing like everything else the canvas draws.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "codecs/gdi_canvas.h"
#include "codecs/metafile_text.h"

namespace plv {
namespace {

struct TScaledFont {
  cairo_scaled_font_t* font = nullptr;
  ~TScaledFont() { if (font) cairo_scaled_font_destroy(font); }
};

}  // namespace

cairo_font_face_t* TGdiCanvas::FontFace(const TGdiFont& font) {
  const bool italic = font.Italic, bold = font.Weight >= 600;
  std::string family = font.Face;
  // Only printable characters name a family; anything else asks for the default face.
  family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
               family.end());
  if (family.empty()) family = "sans-serif";
  const auto key = std::make_tuple(family, italic, bold);
  auto found = faces_.find(key);
  if (found != faces_.end()) return found->second;
  if (faces_.size() >= 256) {  // a metafile with endless distinct faces: reuse the default one
    for (auto& [k, face] : faces_) return face;
  }
  cairo_font_face_t* face = cairo_toy_font_face_create(family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                       bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  faces_.emplace(key, face);
  return face;
}

void TGdiCanvas::TextOut(TPointD ref, std::uint32_t options, const TRectD* rect, std::u32string_view text,
                         std::span<const double> dx) {
  const TGdiFont default_font;
  const TGdiFont& font = state_.font ? *state_.font : default_font;
  const cairo_matrix_t m = LogicalToTile();
  const double scale_x = std::hypot(m.xx, m.yx), scale_y = std::hypot(m.xy, m.yy);
  if (!std::isfinite(scale_x) || !std::isfinite(scale_y)) return;

  // The opaque rectangle is painted even when there is no text.
  if (rect && (options & etoOpaque) && !InPath()) {
    TGdiBrush background;
    background.Color = state_.bk_color;
    TDevPath fill, stroke;
    BoxOutline(fill, stroke, *rect, 0, 0);
    const int saved_rop2 = state_.rop2;
    state_.rop2 = 13;
    FillDevPath(fill, &background);
    state_.rop2 = saved_rop2;
  }
  // Glyph indices belong to the font the metafile was made with, which is not here: drawing them
  // with another face would show wrong letters, so such text is left out.
  if (text.empty() || (options & etoGlyphIndex)) return;

  const bool update_cp = (state_.text_align & taUpdateCp) != 0;
  if (update_cp) ref = state_.current;

  // Direction of the baseline on the tile: the world transform's rotation (advanced graphics
  // mode), then the font's escapement, counter-clockwise as seen.
  const bool world_identity = state_.world.xx == 1 && state_.world.yx == 0 && state_.world.xy == 0 && state_.world.yy == 1;
  const double base_angle = world_identity ? 0 : std::atan2(m.yx, m.xx);
  const double angle = base_angle - font.Escapement * std::numbers::pi / 1800;
  const TPointD dir{std::cos(angle), std::sin(angle)}, down{-std::sin(angle), std::cos(angle)};

  cairo_font_face_t* face = FontFace(font);
  cairo_font_options_t* options_mono = cairo_font_options_create();
  cairo_font_options_set_antialias(options_mono, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options_mono, CAIRO_HINT_METRICS_OFF);
  cairo_matrix_t identity, unit_matrix;
  cairo_matrix_init_identity(&identity);
  cairo_matrix_init_identity(&unit_matrix);

  // Metrics of the face at 1 pixel per em turn the LOGFONT height into an em size.
  TScaledFont unit;
  unit.font = cairo_scaled_font_create(face, &unit_matrix, &identity, options_mono);
  cairo_font_extents_t unit_extents;
  cairo_scaled_font_extents(unit.font, &unit_extents);
  const double unit_cell = std::max(0.1, unit_extents.ascent + unit_extents.descent);
  double em;
  if (font.Height == 0) em = 16 / unit_cell;  // GDI's default: a cell of about 16 pixels
  else if (font.Height < 0) em = -font.Height * scale_y;
  else em = font.Height * scale_y / unit_cell;
  if (!std::isfinite(em) || em < 0.5) {
    cairo_font_options_destroy(options_mono);
    return;
  }
  em = std::min(em, setup_.MaxFontPixels);
  double stretch = 1;
  if (font.Width != 0) {
    // GDI's average character width: the mean advance of the lower-case letters.
    double sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
      const char s[2] = {c, 0};
      cairo_text_extents_t e;
      cairo_scaled_font_text_extents(unit.font, s, &e);
      sum += e.x_advance;
    }
    const double average = sum / 26 * em;
    if (average > 0) stretch = std::clamp(std::fabs(font.Width) * scale_x / average, 0.01, 100.0);
  }
  const double ascent = unit_extents.ascent * em, descent = unit_extents.descent * em;

  cairo_matrix_t font_matrix, rotation;
  cairo_matrix_init_scale(&font_matrix, em * stretch, em);
  cairo_matrix_init_rotate(&rotation, angle);
  cairo_matrix_multiply(&font_matrix, &font_matrix, &rotation);
  TScaledFont scaled;
  scaled.font = cairo_scaled_font_create(face, &font_matrix, &identity, options_mono);
  cairo_font_options_destroy(options_mono);
  if (cairo_scaled_font_status(scaled.font) != CAIRO_STATUS_SUCCESS) return;

  // One glyph per character, advanced by the metafile's own distances when it gives them.
  std::vector<cairo_glyph_t> glyphs;
  std::vector<double> advances;
  glyphs.reserve(text.size());
  advances.reserve(text.size());
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A NUL is a character here, not the end of the text.
    utf8 = text[i] == 0 ? std::string(1, '\0') : ToUtf8(text.substr(i, 1));
    cairo_glyph_t* list = nullptr;
    int count = 0;
    double advance = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled.font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &list, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS && count > 0) {
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(scaled.font, list, 1, &e);
      advance = e.x_advance * dir.X + e.y_advance * dir.Y;
      glyphs.push_back({list[0].index, 0, 0});
    } else {
      glyphs.push_back({0, 0, 0});
    }
    cairo_glyph_free(list);
    if (i < dx.size()) advance = std::isfinite(dx[i]) ? std::clamp(dx[i], -1e7, 1e7) * scale_x : 0;
    else advance += state_.char_extra * scale_x;
    advances.push_back(advance);
  }
  double total = 0;
  for (double a : advances) total += a;

  TPointD origin = ToTile(ref);
  switch (state_.text_align & taHorizontalMask) {
    case taCenter: origin = {origin.X - dir.X * total / 2, origin.Y - dir.Y * total / 2}; break;
    case taRight: origin = {origin.X - dir.X * total, origin.Y - dir.Y * total}; break;
    default: break;
  }
  const std::uint32_t vertical = state_.text_align & taVerticalMask;
  const double drop = vertical == taBaseline ? 0 : vertical == taBottom ? -descent : ascent;
  const TPointD baseline{origin.X + down.X * drop, origin.Y + down.Y * drop};

  if (update_cp && scale_x > 0) {
    const double logical = total / scale_x;
    switch (state_.text_align & taHorizontalMask) {
      case taCenter: break;
      case taRight: state_.current.X -= logical; break;
      default: state_.current.X += logical; break;
    }
  }

  double pen = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    glyphs[i].x = std::clamp(baseline.X + dir.X * pen, -kCoordLimit, kCoordLimit);
    glyphs[i].y = std::clamp(baseline.Y + dir.Y * pen, -kCoordLimit, kCoordLimit);
    pen += advances[i];
  }
  // Glyphs far outside the tile are left out: they cannot show, and cost rendering.
  const double margin = 2 * em * std::max(1.0, stretch);
  std::erase_if(glyphs, [&](const cairo_glyph_t& g) {
    return g.x < -margin || g.y < -margin || g.x > target_.Width + margin || g.y > target_.Height + margin;
  });

  auto corner = [&](double along, double across) {
    return TPointD{baseline.X + dir.X * along + down.X * across, baseline.Y + dir.Y * along + down.Y * across};
  };
  auto band = [&](double from, double to) {  // a strip along the text, from..to below the baseline
    TDevPath p;
    p.MoveTo(corner(0, from));
    p.LineTo(corner(total, from));
    p.LineTo(corner(total, to));
    p.LineTo(corner(0, to));
    p.Close();
    return p;
  };

  if (InPath()) {
    cairo_set_scaled_font(cr_, scaled.font);
    cairo_new_path(cr_);
    cairo_glyph_path(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_path_t* outline = cairo_copy_path(cr_);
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
    cairo_path_destroy(outline);
    cairo_new_path(cr_);
    return;
  }

  const int saved_rop2 = state_.rop2;
  state_.rop2 = 13;
  if (state_.bk_mode == bkOpaque && !(rect && (options & etoOpaque))) {
    TGdiBrush background;
    background.Color = state_.bk_color;
    FillDevPath(band(-ascent, descent), &background);
  }

  ApplyClip();  // before the save, so that the restore keeps it
  cairo_save(cr_);
  if (rect && (options & etoClipped)) {
    TDevPath fill, stroke;
    BoxOutline(fill, stroke, *rect, 0, 0);
    EmitPath(fill, 0);
    cairo_clip(cr_);
  }
  cairo_set_scaled_font(cr_, scaled.font);
  cairo_set_source_rgb(cr_, RedOf(state_.text_color) / 255.0, GreenOf(state_.text_color) / 255.0, BlueOf(state_.text_color) / 255.0);
  cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  const double thickness = std::max(1.0, std::round(em / 14));
  if (font.Underline) {
    const double at = std::max(1.0, std::round(descent / 2));
    TDevPath p = band(at, at + thickness);
    EmitPath(p, 0);
    cairo_fill(cr_);
  }
  if (font.StrikeOut) {
    const double at = -std::round(ascent * 0.3);
    TDevPath p = band(at - thickness, at);
    EmitPath(p, 0);
    cairo_fill(cr_);
  }
  cairo_restore(cr_);
  state_.rop2 = saved_rop2;
  AddWorkArea(std::min(std::fabs(total) + em, 1e7) * em);
}

}  // namespace plv
