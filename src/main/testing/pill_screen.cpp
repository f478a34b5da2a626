#include "main/testing/pill_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/run_program.h"
#include "pill/pill.h"

extern char** environ;

namespace talvo::main::testing {
namespace {

// The colours the pill draws with (sRGB).
constexpr std::uint32_t kDot = 0x8F7FC4, kAccent = 0xCDBFFF, kFailure = 0xFFB0A8, kBubbleFill = 0x24212B,
                        kBubbleText = 0xE4DCE9;
// The capsule's 32-point band sits 8 points above the window's bottom edge.
constexpr float kBandTop = pill::kPillHeight - 8 - 32, kBandMiddle = pill::kPillHeight - 8 - 16;

std::uint32_t rgb_at(const kelp::pixels::RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 3;
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// Within `tolerance` steps of `colour` in every channel.
bool near(std::uint32_t pixel, std::uint32_t colour, int tolerance) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// The capsule's fill, border, dot and accent, and every blend of them, are
// violet: blue above red above green. What lies below the pill (a light or
// dark desktop, a grey one, a window) is told apart by that.
bool violet(std::uint32_t pixel) {
  const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
            b = static_cast<int>(pixel & 0xFF);
  return b > r && r > g && b >= g + 8;
}

// The accent's own pixels: its full blue, and red and green near its own. A
// pixel where the accent blends into the dark capsule, or the capsule's
// border into a light desktop, is not one.
bool accent(std::uint32_t pixel) { return violet(pixel) && near(pixel, kAccent, 40) && (pixel & 0xFF) >= 0xF0; }

// A blend of the failure colour into the capsule: red above both others.
bool warm(std::uint32_t pixel) {
  const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
            b = static_cast<int>(pixel & 0xFF);
  return r > g && r >= b + 8;
}

// The failure colour's own pixels: its full red, and green and blue near its own.
bool failure(std::uint32_t pixel) { return warm(pixel) && near(pixel, kFailure, 40) && (pixel >> 16) >= 0xF0; }

std::uint32_t row_of(const PillShot& shot, float points) {
  return std::min(static_cast<std::uint32_t>(points * shot.scale), shot.image.height - 1);
}

}  // namespace

namespace {

// A bubble of one line is some 30 points tall over the width of its text:
// its fill shows around the text and the text on it.
bool bubble_shows(const PillShot& shot) {
  std::size_t fill = 0, text = 0;
  for (std::uint32_t y = 0; y < row_of(shot, kBandTop); ++y) {
    for (std::uint32_t x = 0; x < shot.image.width; ++x) {
      const std::uint32_t p = rgb_at(shot.image, x, y);
      if (violet(p) && near(p, kBubbleFill, 6)) ++fill;
      if (violet(p) && near(p, kBubbleText, 24)) ++text;
    }
  }
  const float area = shot.scale * shot.scale;
  return static_cast<float>(fill) >= 2000 * area && static_cast<float>(text) >= 40 * area;
}

// The capsule's columns: the violet run through the centre of its middle row.
struct Span {
  std::uint32_t left = 0, right = 0;
};
std::optional<Span> capsule_span(const PillShot& shot, std::uint32_t centre) {
  const std::uint32_t middle = row_of(shot, kBandMiddle);
  if (!violet(rgb_at(shot.image, centre, middle))) return std::nullopt;
  Span span{centre, centre};
  while (span.left > 0 && violet(rgb_at(shot.image, span.left - 1, middle))) --span.left;
  while (span.right + 1 < shot.image.width && violet(rgb_at(shot.image, span.right + 1, middle))) ++span.right;
  return span;
}

// The capsule's columns when bars of the failure colour cross its middle row:
// the run of violet and of warm pixels through the centre.
std::optional<Span> wave_span(const PillShot& shot, std::uint32_t centre) {
  const std::uint32_t middle = row_of(shot, kBandMiddle);
  const auto inside = [&](std::uint32_t x) {
    const std::uint32_t p = rgb_at(shot.image, x, middle);
    return violet(p) || warm(p);
  };
  if (!inside(centre)) return std::nullopt;
  Span span{centre, centre};
  while (span.left > 0 && inside(span.left - 1)) --span.left;
  while (span.right + 1 < shot.image.width && inside(span.right + 1)) ++span.right;
  return span;
}

// Runs of pixels that `is` picks along the capsule's middle row.
int runs_across(const PillShot& shot, Span capsule, bool (*is)(std::uint32_t)) {
  const std::uint32_t middle = row_of(shot, kBandMiddle);
  int runs = 0;
  bool in_run = false;
  for (std::uint32_t x = capsule.left; x <= capsule.right; ++x) {
    const bool on = is(rgb_at(shot.image, x, middle));
    if (on && !in_run) ++runs;
    in_run = on;
  }
  return runs;
}

// Points from the first to the last accent pixel of the capsule's band.
float accent_width(const PillShot& shot, Span capsule) {
  std::optional<std::uint32_t> first, last;
  for (std::uint32_t y = row_of(shot, kBandTop); y < row_of(shot, kBandTop + 32); ++y) {
    for (std::uint32_t x = capsule.left; x <= capsule.right; ++x) {
      if (!accent(rgb_at(shot.image, x, y))) continue;
      first = std::min(first.value_or(x), x);
      last = std::max(last.value_or(x), x);
    }
  }
  return first ? static_cast<float>(*last - *first + 1) / shot.scale : 0.0f;
}

}  // namespace

PillLook look_of(const PillShot& shot) {
  PillLook look;
  if (shot.image.width == 0 || shot.image.height == 0) return look;
  const std::uint32_t centre = std::min(static_cast<std::uint32_t>(pill::kPillWidth / 2 * shot.scale), shot.image.width - 1);
  look.bubble = bubble_shows(shot);
  look.dot = near(rgb_at(shot.image, centre, row_of(shot, kBandMiddle)), kDot, 12);
  if (const std::optional<Span> capsule = capsule_span(shot, centre)) {
    look.accent_bars = runs_across(shot, *capsule, accent);
    look.accent_width = accent_width(shot, *capsule);
  }
  if (const std::optional<Span> wave = wave_span(shot, centre)) look.failure_bars = runs_across(shot, *wave, failure);
  return look;
}

std::string describe(const PillLook& look) {
  std::ostringstream out;
  out << (look.dot ? "the dot, " : "no dot, ") << look.accent_bars << " accent runs across the capsule, accent "
      << look.accent_width << " points wide, " << look.failure_bars << " runs of the failure colour, "
      << (look.bubble ? "a bubble" : "no bubble");
  return out.str();
}

void save_png(const PillShot& shot, const std::filesystem::path& path) {
  const auto png = kelp::pixels::encode_png_rgb(shot.image);
  if (!png) return;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                              static_cast<std::streamsize>(png->size()));
}

std::optional<PillWindow> find_pill_window(xcb_connection_t* c, xcb_window_t root) {
  using Free = decltype(&std::free);
  const std::unique_ptr<xcb_query_tree_reply_t, Free> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr),
                                                           &std::free);
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, Free> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
    const std::unique_ptr<xcb_get_geometry_reply_t, Free> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->override_redirect == 0 || geometry->depth != 32) {
      continue;
    }
    return PillWindow{.id = children[i],
                      .x = geometry->x,
                      .y = geometry->y,
                      .width = geometry->width,
                      .height = geometry->height};
  }
  return std::nullopt;
}

std::optional<PillShot> x11_shot(xcb_connection_t* c, xcb_window_t root, const PillWindow& pill) {
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(
          c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, pill.x, pill.y, pill.width, pill.height, ~0u), nullptr),
      &std::free);
  const std::size_t count = std::size_t{pill.width} * pill.height;
  if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) return std::nullopt;
  // A 24-bit screen's pixels come as blue, green, red and a pad byte.
  const std::uint8_t* bgrx = xcb_get_image_data(image.get());
  PillShot shot{.image = {.width = pill.width, .height = pill.height}, .scale = pill.width / pill::kPillWidth};
  shot.image.pixels.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    shot.image.pixels[i * 3] = bgrx[i * 4 + 2];
    shot.image.pixels[i * 3 + 1] = bgrx[i * 4 + 1];
    shot.image.pixels[i * 3 + 2] = bgrx[i * 4];
  }
  return shot;
}

std::optional<PillShot> sway_shot(const std::string& wayland_display, const std::string& runtime_dir, int x, int y) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back("WAYLAND_DISPLAY=" + wayland_display);
  environment.push_back("XDG_RUNTIME_DIR=" + runtime_dir);
  const std::string geometry = std::to_string(x) + "," + std::to_string(y) + " " +
                               std::to_string(static_cast<int>(pill::kPillWidth)) + "x" +
                               std::to_string(static_cast<int>(pill::kPillHeight));
  const auto ran = base::run_program({.argv = {"grim", "-t", "ppm", "-g", geometry, "-"},
                                      .environment = std::move(environment),
                                      .input = std::nullopt,
                                      .capture_output = true,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  if (!ran || !ran->status || !ran->status->success()) return std::nullopt;
  // "P6\n<width> <height>\n255\n" and then the pixels.
  std::istringstream in(ran->out);
  std::string magic;
  std::uint32_t width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  PillShot shot{.image = {.width = width, .height = height}, .scale = width / pill::kPillWidth};
  shot.image.pixels.resize(std::size_t{width} * height * 3);
  if (magic != "P6" || max != 255 || width == 0 ||
      !in.read(reinterpret_cast<char*>(shot.image.pixels.data()), static_cast<std::streamsize>(shot.image.pixels.size()))) {
    return std::nullopt;
  }
  return shot;
}

}  // namespace talvo::main::testing
