#pragma once
// Rectangles of a real window read back from its X server, and what a user
// tells from two of them: whether the picture is the same, and how far what
// it shows moved up or down, as scrolling moves it.

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "main/testing/window_pixels.h"
#include "platform/linux/x11.h"

namespace talvo::main::testing {

// A rectangle of a window, in its pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  int bottom() const { return y + height; }
  bool operator==(const Area&) const = default;
};

// The pixels of an area of a window.
struct Shot {
  Area area;
  std::vector<Pixel> pixels;  // row by row; empty when the window could not be read
  const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * area.width + x)]; }
  bool operator==(const Shot&) const = default;
};

// What a failed comparison says of a shot: where it was taken, not its pixels.
inline void PrintTo(const Shot& s, std::ostream* out) {
  *out << s.area.width << " x " << s.area.height << " at " << s.area.x << ", " << s.area.y;
}

inline Shot shot(xcb_connection_t* c, xcb_window_t window, const Area& a) {
  const platform::ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y),
                    static_cast<std::uint16_t>(a.width), static_cast<std::uint16_t>(a.height), ~0u),
      nullptr));
  Shot out{.area = a};
  if (!image || xcb_get_image_data_length(image.get()) < a.width * a.height * 4) return out;
  const std::uint8_t* bgrx = xcb_get_image_data(image.get());
  out.pixels.reserve(static_cast<std::size_t>(a.width * a.height));
  for (int i = 0; i < a.width * a.height; ++i) out.pixels.push_back({bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]});
  return out;
}

// The area once it has shown the same picture for a quarter of a second
// (five shots 60 ms apart): the window has drawn what the last input asked
// for and nothing moves there, also not the slow end of a spring.
inline Shot settled(xcb_connection_t* c, xcb_window_t window, const Area& a) {
  Shot last = shot(c, window, a);
  int same = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (same < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Shot next = shot(c, window, a);
    same = !next.pixels.empty() && next == last ? same + 1 : 0;
    last = std::move(next);
  }
  return last;
}

// Whether two shots of one area show the same picture: no pixel differs by
// more than a few levels in a colour (the last steps of a fading colour).
inline bool looks_same(const Shot& a, const Shot& b) {
  if (a.area != b.area || a.pixels.size() != b.pixels.size() || a.pixels.empty()) return false;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const Pixel &p = a.pixels[i], &q = b.pixels[i];
    if (std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3) return false;
  }
  return true;
}

// The area once the picture `before` showed there has changed and the new
// one has settled: for an input whose answer changes the area. A program that
// answers late, as on a loaded machine, is waited for, where the quarter
// second alone would take its picture from before the input for the answer;
// the bound only ends a test whose program never answers.
inline Shot settled_change(xcb_connection_t* c, xcb_window_t window, const Shot& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (looks_same(shot(c, window, before.area), before) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return settled(c, window, before.area);
}

namespace shots_detail {

inline constexpr int kBlocks = 32;
using Row = std::array<float, kBlocks>;

// Each row as the mean brightness of 32 blocks across it.
inline std::vector<Row> rows_of(const Shot& s) {
  std::vector<Row> out(static_cast<std::size_t>(s.area.height), Row{});
  const int w = s.area.width;
  for (int y = 0; y < s.area.height; ++y) {
    for (int b = 0; b < kBlocks; ++b) {
      const int x0 = b * w / kBlocks, x1 = (b + 1) * w / kBlocks;
      float sum = 0;
      for (int x = x0; x < x1; ++x) sum += static_cast<float>(s.at(x, y).luma());
      out[static_cast<std::size_t>(y)][static_cast<std::size_t>(b)] = x1 > x0 ? sum / static_cast<float>(x1 - x0) : 0;
    }
  }
  return out;
}

inline float row_distance(const Row& a, const Row& b) {
  float d = 0;
  for (int i = 0; i < kBlocks; ++i) d = std::max(d, std::fabs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]));
  return d;
}

}  // namespace shots_detail

// How far the picture moved up from `before` to `after` (negative: down):
// the shift s for which every row y of `after` shows what row y + s of
// `before` showed, over at least a quarter of the area. None when no shift
// explains the change: the picture changed some other way.
inline std::optional<int> moved_up_by(const Shot& before, const Shot& after) {
  using namespace shots_detail;
  if (before.pixels.empty() || after.pixels.empty() || before.area.height != after.area.height ||
      before.area.width != after.area.width) {
    return std::nullopt;
  }
  const std::vector<Row> a = rows_of(before), b = rows_of(after);
  const int h = before.area.height, least = std::max(h / 4, 1);
  std::optional<int> best;
  float best_worst = INFINITY;
  // Smaller shifts first, so that of two that explain the change as well the smaller wins.
  for (int k = 0; k <= 2 * (h - least); ++k) {
    const int s = k % 2 == 0 ? k / 2 : -(k + 1) / 2;
    float worst = 0;
    for (int y = std::max(0, -s); y < std::min(h, h - s) && worst < best_worst; ++y) {
      worst = std::max(worst, row_distance(b[static_cast<std::size_t>(y)], a[static_cast<std::size_t>(y + s)]));
    }
    if (worst < best_worst) {
      best = s;
      best_worst = worst;
    }
  }
  // Every row of the overlap agrees within a few levels of brightness.
  if (!best || best_worst > 4.0f) return std::nullopt;
  return best;
}

// Where the rows of `part` show in `whole` (the row of `whole` at which its
// first row shows), when all of them show there.
inline std::optional<int> found_at(const Shot& whole, const Shot& part) {
  using namespace shots_detail;
  if (whole.area.width != part.area.width || part.area.height > whole.area.height || part.pixels.empty()) {
    return std::nullopt;
  }
  const std::vector<Row> w = rows_of(whole), p = rows_of(part);
  for (int y = 0; y + part.area.height <= whole.area.height; ++y) {
    bool all = true;
    for (int r = 0; r < part.area.height && all; ++r) {
      all = row_distance(w[static_cast<std::size_t>(y + r)], p[static_cast<std::size_t>(r)]) <= 4.0f;
    }
    if (all) return y;
  }
  return std::nullopt;
}

// `count` rows of a shot from row `from`, as a shot of their own.
inline Shot rows_of_shot(const Shot& s, int from, int count) {
  Shot out{.area = {s.area.x, s.area.y + from, s.area.width, count}};
  for (int y = from; y < from + count; ++y) {
    for (int x = 0; x < s.area.width; ++x) out.pixels.push_back(s.at(x, y));
  }
  return out;
}

}  // namespace talvo::main::testing
