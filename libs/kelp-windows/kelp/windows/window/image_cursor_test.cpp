// Image cursors on a real X server (Xvfb): an element that asks for an image
// cursor shows it, scaled to the window's scale factor, once the event loop
// has gone idle; an image that cannot be made into a cursor shows the arrow
// and says so on standard error once. What the server shows is read back
// with XFixes.
#include <gtest/gtest.h>

#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "kelp/el/cursor.h"
#include "kelp/pixels/png_encode.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

// 16 × 16 pixels authored at twice their point size: red on the left half,
// green on the right.
const std::vector<std::uint8_t>& picture_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    pixels::RgbaImage image{.width = 16, .height = 16, .pixels = {}};
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        const bool left = x < 8;
        image.pixels.insert(image.pixels.end(), {std::uint8_t(left ? 255 : 0), std::uint8_t(left ? 0 : 255), 0, 255});
      }
    }
    return encode_png(image).value();
  }();
  return bytes;
}

const std::vector<std::uint8_t>& broken_bytes() {
  static const std::vector<std::uint8_t> bytes = {1, 2, 3};
  return bytes;
}

// A pressable area (the cursor is that of the element a press would reach).
el::El area(std::string key, el::Cursor cursor) {
  el::El e = el::El::column()
                 .key(std::move(key))
                 .size(100, 30)
                 .background({0.8f, 0.8f, 0.9f, 1})
                 .on_press([](testing::TestState& s, el::Tx&) { s.heard.emplace_back("pressed"); });
  e.handlers_mut().cursor = cursor;
  return e;
}

el::Cursor image_cursor(const std::vector<std::uint8_t>& bytes) {
  return el::Cursor{.kind = el::CursorKind::Image, .bytes = std::span(bytes), .hotspot = {4, 6}};
}

// Three areas down the window: the arrow (8..38), the picture (46..76) and
// an image that is none (84..114).
el::El cursors_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(area("arrow", el::Cursor{.kind = el::CursorKind::Default, .bytes = {}, .hotspot = {}}))
      .child(area("picture", image_cursor(picture_bytes())))
      .child(area("broken", image_cursor(broken_bytes())));
}

WindowSpec spec_of() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo cursors";
  spec.size = Points{200, 130};
  return spec;
}

// The cursor the X server shows at the pointer.
struct Shown {
  std::uint16_t width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<std::uint32_t> argb;
  bool operator==(const Shown&) const = default;
};

struct Fixture {
  Fixture() : run(spec_of(), cursors_view) {
    xcb_connection_t* c = input.connection();
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
  }
  WindowRun run;
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  void move_to(int x, int y) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input.sync();
  }
  Shown shown() {
    xcb_connection_t* c = input.connection();
    xcb_xfixes_get_cursor_image_reply_t* reply =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (reply == nullptr) return {};
    const std::uint32_t* argb = xcb_xfixes_get_cursor_image_cursor_image(reply);
    Shown out{.width = reply->width, .height = reply->height, .xhot = reply->xhot, .yhot = reply->yhot,
              .argb = std::vector<std::uint32_t>(argb, argb + std::size_t(reply->width) * reply->height)};
    std::free(reply);
    return out;
  }
  // Moves over (x, y) and pumps until the server shows a cursor that `is`.
  template <class Is>
  bool over(int x, int y, Is is) {
    move_to(x, y);
    return run.until([&] { return run.state().input.pointer.pos.y == static_cast<float>(y) && is(shown()); });
  }
};

TEST(WindowImageCursor, AnImageCursorIsShownScaledAndABrokenOneShowsTheArrowOnce) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  ASSERT_EQ(f.run.host()->window()->scale_factor(), 1.0f);

  Shown arrow;
  ASSERT_TRUE(f.over(60, 20, [&](const Shown& s) {
    arrow = s;
    return s.width > 0;
  }));
  // At scale 1 the picture shows at its point size, 8 × 8, with the hotspot
  // (4, 6) floored into pixels; its left column red, its right column green.
  const auto is_picture = [](const Shown& s) {
    return s.width == 8 && s.height == 8 && s.xhot == 4 && s.yhot == 6 && s.argb.front() == 0xffff0000u &&
           s.argb.back() == 0xff00ff00u;
  };
  ASSERT_TRUE(f.over(60, 60, is_picture)) << "shown: " << f.shown().width << "x" << f.shown().height;
  EXPECT_NE(arrow, f.shown());

  ::testing::internal::CaptureStderr();
  const bool broken_shows_arrow = f.over(60, 100, [&](const Shown& s) { return s == arrow; });
  ASSERT_TRUE(f.over(60, 60, is_picture));
  ASSERT_TRUE(f.over(60, 100, [&](const Shown& s) { return s == arrow; }));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(broken_shows_arrow);
  EXPECT_EQ(err, "kelp: cursor image (3 bytes) shows the arrow instead: the image format could not be determined\n");
}

}  // namespace
}  // namespace kelp::windows
