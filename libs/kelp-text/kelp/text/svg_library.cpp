/*
 * Loads librsvg at run time and fills one table of function pointers by symbol name. svg_library()
 * runs the loading on its first call and keeps the outcome in a static, so callers share one table
 * and a failed attempt is not repeated.
 */
#include "kelp/text/svg_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace kelp::text {
namespace {

std::optional<SvgLibrary> open_svg_library() {
  // cairo's and GLib's functions are reached through librsvg, which depends on them.
  std::expected<SvgLibrary, base::Error> functions =
      base::bind_library<SvgLibrary>("librsvg-2.so.2", [](base::FunctionBinder& b, SvgLibrary& f) {
        // Each field of SvgLibrary is paired with its C symbol here. A field added to the struct
        // needs its own bind, or it keeps its nullptr default and crashes when called.
        b.bind("rsvg_handle_new_from_data", f.handle_new_from_data)
            .bind("rsvg_handle_render_document", f.handle_render_document)
            .bind("rsvg_handle_get_intrinsic_size_in_pixels", f.handle_get_intrinsic_size_in_pixels)
            .bind("rsvg_handle_get_intrinsic_dimensions", f.handle_get_intrinsic_dimensions)
            .bind("cairo_image_surface_create", f.image_surface_create)
            .bind("cairo_image_surface_get_data", f.image_surface_get_data)
            .bind("cairo_image_surface_get_stride", f.image_surface_get_stride)
            .bind("cairo_surface_status", f.surface_status)
            .bind("cairo_surface_flush", f.surface_flush)
            .bind("cairo_surface_destroy", f.surface_destroy)
            .bind("cairo_create", f.create)
            .bind("cairo_scale", f.scale)
            .bind("cairo_destroy", f.destroy)
            .bind("g_object_unref", f.object_unref)
            .bind("g_error_free", f.error_free);
      });
  if (!functions) {
    std::fprintf(stderr, "kelp: SVG drawing is unavailable: %s\n", functions.error().message().c_str());
    return std::nullopt;
  }
  return *functions;
}

}  // namespace

const SvgLibrary* svg_library() {
  // The language guarantees a single initialisation even with concurrent first calls. An empty
  // optional is kept like a full one, and the returned pointer refers into this static, so callers
  // must not free it.
  static const std::optional<SvgLibrary> library = open_svg_library();
  return library ? &*library : nullptr;
}

}  // namespace kelp::text
