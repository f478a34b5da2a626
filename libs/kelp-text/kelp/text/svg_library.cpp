#include "kelp/text/svg_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace kelp::text {
namespace {

std::optional<SvgLibrary> open_svg_library() {
  const auto library = base::SharedLibrary::open("librsvg-2.so.2");
  if (!library) {
    std::fprintf(stderr, "kelp: SVG drawing is unavailable: %s\n", library.error().message().c_str());
    return std::nullopt;
  }
  SvgLibrary s;
  // cairo's and GLib's functions are reached through librsvg, which depends on them.
  base::FunctionBinder binder(*library);
  binder.bind("rsvg_handle_new_from_data", s.handle_new_from_data)
      .bind("rsvg_handle_render_document", s.handle_render_document)
      .bind("rsvg_handle_get_intrinsic_size_in_pixels", s.handle_get_intrinsic_size_in_pixels)
      .bind("rsvg_handle_get_intrinsic_dimensions", s.handle_get_intrinsic_dimensions)
      .bind("cairo_image_surface_create", s.image_surface_create)
      .bind("cairo_image_surface_get_data", s.image_surface_get_data)
      .bind("cairo_image_surface_get_stride", s.image_surface_get_stride)
      .bind("cairo_surface_status", s.surface_status)
      .bind("cairo_surface_flush", s.surface_flush)
      .bind("cairo_surface_destroy", s.surface_destroy)
      .bind("cairo_create", s.create)
      .bind("cairo_scale", s.scale)
      .bind("cairo_destroy", s.destroy)
      .bind("g_object_unref", s.object_unref)
      .bind("g_error_free", s.error_free);
  if (!binder.missing().empty()) {
    std::fprintf(stderr, "kelp: SVG drawing is unavailable: librsvg-2.so.2 has no %s\n", binder.missing().c_str());
    return std::nullopt;
  }
  return s;
}

}  // namespace

const SvgLibrary* svg_library() {
  static const std::optional<SvgLibrary> library = open_svg_library();
  return library ? &*library : nullptr;
}

}  // namespace kelp::text
