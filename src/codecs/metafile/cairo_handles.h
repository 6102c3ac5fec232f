#pragma once

#include <cairo.h>

#include <memory>

namespace plv {

// Owning handles of cairo objects: each is destroyed with its own function when its handle goes.
template <class T, void (*Destroy)(T*)>
struct TCairoDeleter {
  void operator()(T* object) const { Destroy(object); }
};

using TCairoContext = std::unique_ptr<cairo_t, TCairoDeleter<cairo_t, cairo_destroy>>;
using TCairoSurface = std::unique_ptr<cairo_surface_t, TCairoDeleter<cairo_surface_t, cairo_surface_destroy>>;
using TCairoPattern = std::unique_ptr<cairo_pattern_t, TCairoDeleter<cairo_pattern_t, cairo_pattern_destroy>>;
using TCairoRegion = std::unique_ptr<cairo_region_t, TCairoDeleter<cairo_region_t, cairo_region_destroy>>;
using TCairoPath = std::unique_ptr<cairo_path_t, TCairoDeleter<cairo_path_t, cairo_path_destroy>>;
using TCairoFontFace = std::unique_ptr<cairo_font_face_t, TCairoDeleter<cairo_font_face_t, cairo_font_face_destroy>>;
using TCairoScaledFont =
    std::unique_ptr<cairo_scaled_font_t, TCairoDeleter<cairo_scaled_font_t, cairo_scaled_font_destroy>>;
using TCairoGlyphs = std::unique_ptr<cairo_glyph_t, TCairoDeleter<cairo_glyph_t, cairo_glyph_free>>;
using TCairoFontOptions =
    std::unique_ptr<cairo_font_options_t, TCairoDeleter<cairo_font_options_t, cairo_font_options_destroy>>;

// A clip region shared by the saved states of a device context, which never change it.
using TSharedRegion = std::shared_ptr<cairo_region_t>;
inline TSharedRegion ShareRegion(cairo_region_t* region) { return TSharedRegion(region, cairo_region_destroy); }

}  // namespace plv
