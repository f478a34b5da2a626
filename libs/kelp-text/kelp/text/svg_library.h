#pragma once
// librsvg and the cairo surfaces it draws into, opened by the first SVG that is
// drawn (an icon's colour markup, an SVG image) rather than linked: with its
// chain of libraries (cairo, pango, GLib, libxml2 and more) it was a quarter of
// what the program loaded and relocated before its first line ran, and the GPU
// driver loaded during the start looked its symbols up through all of them.

#include <librsvg/rsvg.h>

namespace kelp::text {

struct SvgLibrary {
  decltype(&rsvg_handle_new_from_data) handle_new_from_data = nullptr;
  decltype(&rsvg_handle_render_document) handle_render_document = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) handle_get_intrinsic_size_in_pixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) handle_get_intrinsic_dimensions = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
  decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
};

// The functions, opened once per process by the first caller (other threads
// wait for it); nullptr when the library or one of them cannot be loaded, which
// is said once on standard error. A caller without them draws nothing.
const SvgLibrary* svg_library();

}  // namespace kelp::text
