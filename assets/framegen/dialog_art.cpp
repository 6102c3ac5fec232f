// The tips pictures (a mouse, a key cap and a plus sign) and the maker's logo.

#include "dialog_art.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

namespace framegen {

namespace {

struct Colour {
  double r, g, b;
};

// The tips window's panels are this burgundy; the lit button takes it up.
constexpr Colour kBurgundy{128 / 255.0, 0, 64 / 255.0};
constexpr Colour kOutline{0.30, 0.32, 0.36};
// The about window's title colour and panel blue.
constexpr Colour kTitleBlue{0, 95 / 255.0, 140 / 255.0};
constexpr Colour kPanelBlue{125 / 255.0, 154 / 255.0, 189 / 255.0};
constexpr const char* kFontFamily = "Liberation Sans";

// A cairo surface of the picture's size; Finish turns it into straight-alpha RGBA.
class Canvas {
 public:
  Canvas(int w, int h, bool white)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr_(cairo_create(surface_)) {
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo cannot draw");
    if (white) {
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_paint(cr_);
    }
  }
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }

  RgbaImage Finish() const {
    cairo_surface_flush(surface_);
    RgbaImage out;
    out.w = cairo_image_surface_get_width(surface_);
    out.h = cairo_image_surface_get_height(surface_);
    out.rgba.resize(static_cast<std::size_t>(out.w) * out.h * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < out.h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < out.w; ++x) {
        // Premultiplied 0xAARRGGBB in native order.
        const std::uint32_t p = row[x];
        const unsigned a = p >> 24;
        std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * out.w + x) * 4];
        for (int c = 0; c < 3; ++c) {
          const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
          o[c] = static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
        }
        o[3] = static_cast<std::uint8_t>(a);
      }
    }
    return out;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void SetRgb(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Fills the current path, and keeps it, with a linear gradient from `from` at (x0, y0) to `to`
// at (x1, y1).
void FillGradient(cairo_t* cr, double x0, double y0, Colour from, double x1, double y1, Colour to) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(gradient, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, to.r, to.g, to.b);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(gradient);
}

void Stroke(cairo_t* cr, double width, Colour colour) {
  cairo_set_line_width(cr, width);
  SetRgb(cr, colour);
  cairo_stroke(cr);
}

// A rectangle with its top corners rounded by rt and its bottom corners by rb.
void BodyPath(cairo_t* cr, double x, double y, double w, double h, double rt, double rb) {
  cairo_new_path(cr);
  cairo_arc(cr, x + rt, y + rt, rt, M_PI, 1.5 * M_PI);
  cairo_arc(cr, x + w - rt, y + rt, rt, 1.5 * M_PI, 2 * M_PI);
  cairo_arc(cr, x + w - rb, y + h - rb, rb, 0, 0.5 * M_PI);
  cairo_arc(cr, x + rb, y + h - rb, rb, 0.5 * M_PI, M_PI);
  cairo_close_path(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) { BodyPath(cr, x, y, w, h, r, r); }

// A soft shadow on the ground, an ellipse fading out.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* fade = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0.1, 0.1, 0.15, 0.30);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0.1, 0.1, 0.15, 0);
  cairo_set_source(cr, fade);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(fade);
  cairo_restore(cr);
}

// The mouse in its 35 x 49 box, whose left edge is at ox.
void DrawMouse(cairo_t* cr, double ox, MouseButton lit) {
  const double left = ox + 6.5, top = 8.5, w = 22, h = 36;
  const double cx = left + w / 2;
  const double split = top + 15;  // the buttons end here

  GroundShadow(cr, cx, top + h + 1.5, 12.5, 2.6);

  // The cable leaves the top and bends away.
  cairo_new_path(cr);
  cairo_move_to(cr, cx, top);
  cairo_curve_to(cr, cx, top - 4.5, cx + 5, top - 3.5, cx + 5.5, 0);
  Stroke(cr, 1.4, {0.50, 0.52, 0.57});

  // The body, lit from the top left.
  BodyPath(cr, left, top, w, h, 10.5, 9);
  FillGradient(cr, left, top, {0.995, 0.995, 1.0}, left + w, top + h, {0.80, 0.815, 0.84});

  // The lit button: the body's corner above the split, in the panels' burgundy.
  cairo_save(cr);
  cairo_clip(cr);
  const double bx = lit == MouseButton::Left ? left : cx;
  cairo_rectangle(cr, bx, top, w / 2, split - top);
  FillGradient(cr, 0, top, {0.80, 0.27, 0.52}, 0, split, kBurgundy);
  cairo_restore(cr);

  // The seams between the buttons and the palm.
  cairo_new_path(cr);
  cairo_move_to(cr, left, split);
  cairo_line_to(cr, left + w, split);
  cairo_move_to(cr, cx, top);
  cairo_line_to(cr, cx, split);
  Stroke(cr, 1, kOutline);

  // The wheel, between the buttons.
  RoundedRect(cr, cx - 2, top + 3.5, 4, 8, 2);
  FillGradient(cr, 0, top + 3.5, {0.55, 0.57, 0.62}, 0, top + 11.5, {0.28, 0.30, 0.34});
  Stroke(cr, 0.9, kOutline);

  // The outline last, over everything.
  BodyPath(cr, left, top, w, h, 10.5, 9);
  Stroke(cr, 1.3, kOutline);
}

// An upward outlined arrow, the sign on a Shift key, with its base centre at (x, y).
void ShiftArrow(cairo_t* cr, double x, double y) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - 9);
  cairo_line_to(cr, x + 4.5, y - 4.5);
  cairo_line_to(cr, x + 2, y - 4.5);
  cairo_line_to(cr, x + 2, y);
  cairo_line_to(cr, x - 2, y);
  cairo_line_to(cr, x - 2, y - 4.5);
  cairo_line_to(cr, x - 4.5, y - 4.5);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// A key cap: the sloped sides, the top face and the label on it.
void DrawKey(cairo_t* cr, double x, double y, double w, double h, const std::string& label, bool shift_arrow) {
  GroundShadow(cr, x + w / 2, y + h + 1, w / 2 + 2, 2.6);

  RoundedRect(cr, x, y, w, h, 5);
  FillGradient(cr, 0, y, {0.90, 0.91, 0.93}, 0, y + h, {0.70, 0.72, 0.76});
  Stroke(cr, 1.3, kOutline);

  const double fx = x + 3, fy = y + 2, fw = w - 6, fh = h - 7;
  RoundedRect(cr, fx, fy, fw, fh, 3.5);
  FillGradient(cr, 0, fy, {1, 1, 1}, 0, fy + fh, {0.92, 0.93, 0.95});
  Stroke(cr, 0.8, {0.72, 0.74, 0.78});

  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);
  cairo_text_extents_t text{};
  cairo_text_extents(cr, label.c_str(), &text);
  const double arrow_width = shift_arrow ? 12 : 0;
  const double total = arrow_width + text.x_advance;
  const double tx = std::round(fx + (fw - total) / 2);
  const double baseline = std::round(fy + fh / 2 + 4);
  cairo_set_source_rgb(cr, 0.18, 0.19, 0.22);
  if (shift_arrow) ShiftArrow(cr, tx + 4.5, baseline - 0.5);
  cairo_move_to(cr, tx + arrow_width, baseline);
  cairo_show_text(cr, label.c_str());
}

// A plus sign with round ends, centred on (x, y).
void DrawPlus(cairo_t* cr, double x, double y) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 5.5, y);
  cairo_line_to(cr, x + 5.5, y);
  cairo_move_to(cr, x, y - 5.5);
  cairo_line_to(cr, x, y + 5.5);
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
  cairo_stroke(cr);
}

}  // namespace

RgbaImage TipsMouse(MouseButton lit) {
  Canvas canvas(35, 49, true);
  DrawMouse(canvas.cr(), 0, lit);
  return canvas.Finish();
}

RgbaImage TipsKeyAndMouse(const std::string& key_label, bool shift_arrow) {
  Canvas canvas(119, 49, true);
  DrawKey(canvas.cr(), 3.5, 13.5, 55, 29, key_label, shift_arrow);
  DrawPlus(canvas.cr(), 72.5, 27.5);
  DrawMouse(canvas.cr(), 84, MouseButton::Left);
  return canvas.Finish();
}

RgbaImage MakerLogo() {
  Canvas canvas(100, 30, false);
  cairo_t* cr = canvas.cr();
  // The emblem: a ring, a lens of light inside it, and a notch where the light comes in.
  cairo_new_path(cr);
  cairo_arc(cr, 14, 15, 10.5, 0.30 * M_PI, 1.95 * M_PI);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Stroke(cr, 3.4, kTitleBlue);
  cairo_new_path(cr);
  cairo_arc(cr, 14, 15, 5, 0, 2 * M_PI);
  cairo_pattern_t* lens = cairo_pattern_create_radial(12, 13, 0.5, 14, 15, 5);
  cairo_pattern_add_color_stop_rgb(lens, 0, 0.93, 0.96, 1.0);
  cairo_pattern_add_color_stop_rgb(lens, 1, kPanelBlue.r, kPanelBlue.g, kPanelBlue.b);
  cairo_set_source(cr, lens);
  cairo_fill(cr);
  cairo_pattern_destroy(lens);

  // The name, fitted into the rest of the width.
  const char* name = "Corvantix";
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  double size = 16;
  cairo_text_extents_t text{};
  for (;; size -= 0.5) {
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, name, &text);
    if (text.x_advance <= 66) break;
  }
  cairo_move_to(cr, 31 - text.x_bearing, std::round(15 + size * 0.36));
  SetRgb(cr, kTitleBlue);
  cairo_show_text(cr, name);
  return canvas.Finish();
}

}  // namespace framegen
