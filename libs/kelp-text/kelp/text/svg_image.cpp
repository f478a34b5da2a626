/*
 * Parses an SVG with librsvg, draws it into a cairo surface and converts the result to
 * straight-alpha RGBA bytes. The path is linear: size limit, function table, parse, size, surface,
 * render, flush, copy; a failure before rendering returns an error at once. The librsvg, cairo and
 * GLib calls go through the table from svg_library(), so the deleters carry a pointer to it.
 */
#include "kelp/text/svg_image.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "kelp/text/svg_library.h"

namespace kelp::image {
namespace {

// Half away from zero; NaN and negatives give 0, values beyond u32 saturate.
std::uint32_t round_to_u32(double v) {
  // Written as a negation because NaN fails every ordering comparison, so v <= 0.0 would let it
  // through.
  if (!(v > 0.0)) return 0;
  const double r = std::round(v);
  // The bound is tested before the cast, since converting a double beyond the range of u32 is
  // undefined.
  return r >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(r);
}

using text::SvgLibrary;

// The functions are known only at run time, hence the pointer in each deleter. unique_ptr skips
// the deleter for a null pointer.
struct GErrorFree {
  const SvgLibrary* svg;
  void operator()(GError* e) const { svg->error_free(e); }
};
struct GObjectUnref {
  const SvgLibrary* svg;
  void operator()(RsvgHandle* h) const { svg->object_unref(h); }
};
struct SurfaceDestroy {
  const SvgLibrary* svg;
  void operator()(cairo_surface_t* s) const { svg->surface_destroy(s); }
};
struct CairoDestroy {
  const SvgLibrary* svg;
  void operator()(cairo_t* c) const { svg->destroy(c); }
};

// The document's own width and height: its width and height attributes, or
// the view box when it has none.
void intrinsic_size(const SvgLibrary& svg, RsvgHandle* handle, double& w, double& h) {
  if (svg.handle_get_intrinsic_size_in_pixels(handle, &w, &h)) return;
  gboolean has_w = FALSE, has_h = FALSE, has_box = FALSE;
  RsvgLength lw{}, lh{};
  RsvgRectangle box{};
  svg.handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_box, &box);
  // Without a view box either, both sides are 0; rasterize_svg then still yields one pixel a side.
  w = has_box ? box.width : 0.0;
  h = has_box ? box.height : 0.0;
}

}  // namespace

std::expected<pixels::RgbaImage, base::Error> rasterize_svg(std::string_view document, std::uint32_t target) {
  if (document.size() > kMaxSvgBytes) return std::unexpected(base::Error("SVG is too large"));

  const SvgLibrary* svg = text::svg_library();
  if (svg == nullptr) return std::unexpected(base::Error("SVG: librsvg is unavailable"));
  GError* raw_error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(
      svg->handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &raw_error),
      GObjectUnref{svg});
  // Takes over raw_error only after the parse has had its chance to set it. The message is copied
  // into the returned Error before this frees it.
  std::unique_ptr<GError, GErrorFree> error(raw_error, GErrorFree{svg});
  if (!handle) {
    return std::unexpected(base::Error(std::string("SVG: ") + (error ? error->message : "unreadable document")));
  }

  double dw = 0, dh = 0;
  intrinsic_size(*svg, handle.get(), dw, dh);
  const float w = static_cast<float>(dw), h = static_cast<float>(dh);
  const float larger = std::isnan(h) ? w : std::max(w, h);
  if (target == 0) {
    // A side of 24 gives 48. NaN fails both comparisons and ends at 1, so the cast only sees
    // values from 1 up to below 4096.
    const float automatic = std::ceil(2.0f * larger);
    target = automatic >= 4096.0f ? 4096u : (automatic >= 1.0f ? static_cast<std::uint32_t>(automatic) : 1u);
  }
  // One factor serves both sides and keeps the proportions: 100 by 50 at target 64 gives k = 0.64,
  // so 64 by 32 pixels.
  const float k = static_cast<float>(target) / larger;
  auto pixels = [&](float side) { return std::min(std::max(round_to_u32(static_cast<double>(side * k)), 1u), target); };
  const std::uint32_t pw = pixels(w), ph = pixels(h);
  // Keeps pw * 4, the bytes in a row, at 2147483644 or less, within a signed 32-bit int.
  if (pw > 536870911u) return std::unexpected(base::Error("empty SVG"));

  // The renderer's surfaces hold at most 32767 pixels a side.
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      svg->image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::min(pw, 32768u)),
                                static_cast<int>(std::min(ph, 32768u))),
      SurfaceDestroy{svg});
  // cairo reports failure through the status of the surface, not a null pointer. The clamp to
  // 32768 keeps the int casts in range yet stays one above the limit, so an oversized image fails
  // here and is never drawn cropped.
  if (svg->surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(base::Error("SVG is too large"));
  }
  {
    // The inner scope releases the context before the pixels are read.
    std::unique_ptr<cairo_t, CairoDestroy> cr(svg->create(surface.get()), CairoDestroy{svg});
    svg->scale(cr.get(), k, k);
    // Stays in document units, because the scale by k already maps them to pixels.
    const RsvgRectangle viewport{0, 0, dw, dh};
    GError* render_error = nullptr;
    // A document that draws nothing it can render leaves transparent pixels.
    svg->handle_render_document(handle.get(), cr.get(), &viewport, &render_error);
    if (render_error != nullptr) svg->error_free(render_error);
  }
  // cairo requires a flush before the pixel memory is read directly.
  svg->surface_flush(surface.get());

  // The vector starts zeroed, which the loop relies on when it skips transparent pixels.
  pixels::RgbaImage out{pw, ph, std::vector<std::uint8_t>(static_cast<std::size_t>(pw) * ph * 4)};
  const unsigned char* data = svg->image_surface_get_data(surface.get());
  const int stride = svg->image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < ph; ++y) {
    // Source rows are spaced by cairo's stride, output rows are packed at pw * 4 bytes.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* o = out.pixels.data() + static_cast<std::size_t>(y) * pw * 4;
    for (std::uint32_t x = 0; x < pw; ++x, o += 4) {
      // Premultiplied ARGB in a native 32-bit word.
      const std::uint32_t px = row[x];
      const std::uint8_t a = px >> 24, r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
      if (a == 255) {
        o[0] = r, o[1] = g, o[2] = b, o[3] = a;
        continue;
      }
      // Must come before the division by a below.
      if (a == 0) continue;  // already 0, 0, 0, 0
      // Undoes the premultiplication, rounding to nearest: c = 64 with a = 128 gives 127.5 + 0.5 =
      // 128. The cap keeps c = a at 255.
      auto straight = [a](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::min(255.0, static_cast<double>(c) * 255.0 / a + 0.5));
      };
      o[0] = straight(r), o[1] = straight(g), o[2] = straight(b), o[3] = a;
    }
  }
  return out;
}

}  // namespace kelp::image
