// A window redraws only what changed, on a real X server (Xvfb): when one row of
// its view changes, or Tab moves the focus ring from row to row, the pixels the
// server sees drawn into the window (its DAMAGE reports) lie in those rows, beside
// a faded row drawn apart in a layer of its own, and what the window then shows is
// what a whole redraw of the same view shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/tx.h"
#include "kelp/windows/testing/damage_watch.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::DamagedArea;
using testing::TestState;
using testing::WindowRun;

constexpr float kRowHeight = 24;
constexpr int kRows = 10;
constexpr float kWidth = 200;

bool has_heard(const TestState& s, const std::string& line) { return std::ranges::find(s.heard, line) != s.heard.end(); }

// Ten labelled rows on a background; a row turns dark once the state has heard its
// name, its label grows once it has heard "label" and the row's number, and the
// background turns once it has heard "tint" and not "untint". The rows take the
// focus with a ring, but the last, which is disabled and faded as a whole.
el::El labelled_rows(el::StateRef state) {
  const TestState& s = state.as<TestState>();
  const bool tinted = has_heard(s, "tint") && !has_heard(s, "untint");
  el::El column = el::El::column().key("rows").background(tinted ? el::Color{1, 0.9f, 0.8f, 1} : el::Color{1, 1, 1, 1});
  for (int i = 0; i < kRows; ++i) {
    const std::string name = "row " + std::to_string(i);
    const el::Color fill = has_heard(s, name) ? el::Color{0.1f, 0.2f, 0.5f, 1}
                                          : (i % 2 == 0 ? el::Color{0.93f, 0.94f, 0.96f, 1} : el::Color{1, 1, 1, 0});
    const std::string label = "Row " + std::to_string(i) + (has_heard(s, "label " + std::to_string(i)) ? ", heard" : "");
    el::El row = el::El::text(label)
                     .key(name)
                     .color({0.05f, 0.1f, 0.3f, 1})
                     .padding_x(8)
                     .size(kWidth, kRowHeight)
                     .background(fill)
                     .interaction_flag(true)
                     .interaction_values({0.1f, 0.05f, 0.6f, 1}, 2, -3);
    if (i == kRows - 1) row = el::El::column().key("faded").element_flag(true).opacity(0.4f).child(std::move(row));
    column = std::move(column).child(std::move(row));
  }
  return column;
}

WindowSpec labelled_rows_window() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo partial redraw";
  spec.size = Points{kWidth, kRowHeight * kRows};
  spec.decorations = false;
  return spec;
}

// Hands the state lines in one message and collects what the server reports
// drawn until the window has drawn them and gone quiet.
std::vector<DamagedArea> damage_after(WindowRun& run, testing::DamageWatch& watch, std::vector<std::string> lines) {
  const std::uint64_t presented = run.host()->presented_frames();
  run.app().send([lines = std::move(lines)](const el::HandlerStates& states, runtime::Tx&) {
    std::vector<std::string>& heard = states.get<TestState>().heard;
    heard.insert(heard.end(), lines.begin(), lines.end());
    return true;
  });
  std::vector<DamagedArea> areas;
  EXPECT_TRUE(run.until([&] {
    const std::vector<DamagedArea> more = watch.take();
    areas.insert(areas.end(), more.begin(), more.end());
    return run.host()->presented_frames() > presented && run.host()->idle() && !areas.empty();
  }));
  return areas;
}

// A background change redraws every pixel, twice; the window then shows `partial`,
// what it showed drawn in pieces.
void expect_whole_redraw_shows(WindowRun& run, testing::DamageWatch& watch, const pixels::RgbaImage& partial) {
  const auto covers_window = [](const std::vector<DamagedArea>& areas) {
    return std::ranges::any_of(areas, [](const DamagedArea& a) {
      return a.x == 0 && a.y == 0 && a.width == 200 && a.height == 240;
    });
  };
  EXPECT_TRUE(covers_window(damage_after(run, watch, {"tint"})));
  EXPECT_TRUE(covers_window(damage_after(run, watch, {"untint"})));
  const pixels::RgbaImage whole = testing::screenshot(*run.host()->window());
  ASSERT_EQ(whole.pixels.size(), partial.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < whole.pixels.size(); ++i) differing += whole.pixels[i] != partial.pixels[i];
  EXPECT_EQ(differing, 0u);
}

TEST(WindowPartialRedraw, ARowThatChangesRedrawsOnlyItsRowsAndShowsWhatAWholeRedrawShows) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::int32_t> tops;  // the changed rows' first pixel rows; each is 24 high
  } cases[] = {
      {{"row 3"}, {72}},                // its fill fades to dark
      {{"label 5"}, {120}},             // its label grows by a word of new glyphs
      {{"row 1", "row 8"}, {24, 192}},  // two rows far apart: two rectangles in one frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front() + (c.lines.size() > 1 ? " and more" : ""));
    // Within one changed row, give or take its soft edges.
    const auto in_a_row = [&](const DamagedArea& a) {
      return std::ranges::any_of(c.tops, [&](std::int32_t top) {
        return a.y >= top - 3 && a.y + static_cast<std::int32_t>(a.height) <= top + 24 + 3;
      });
    };
    WindowRun run(labelled_rows_window(), labelled_rows);
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    const auto xid = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle()).window;
    testing::DamageWatch watch(xid);
    ASSERT_TRUE(watch.ok());
    watch.take();
    const pixels::RgbaImage before = testing::screenshot(*run.host()->window());

    // Every frame of the change draws within the rows (their soft edges may reach a
    // pixel or two beyond) and nowhere else.
    const std::vector<DamagedArea> rows = damage_after(run, watch, c.lines);
    for (const DamagedArea& a : rows) {
      SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
                   std::to_string(a.height));
      EXPECT_TRUE(in_a_row(a));
      EXPECT_LE(std::uint64_t{a.width} * a.height, std::uint64_t{200} * (24 + 6)) << "the window has 48000 pixels";
    }
    // What the window shows changed in the rows alone, in each of them.
    const pixels::RgbaImage partial = testing::screenshot(*run.host()->window());
    ASSERT_EQ(before.pixels.size(), partial.pixels.size());
    std::vector<std::size_t> inside(c.tops.size(), 0);
    std::size_t outside = 0;
    for (std::size_t i = 0; i < partial.pixels.size(); i += 4) {
      const auto y = static_cast<std::int32_t>(i / 4 / partial.width);
      const bool changed = !std::equal(&partial.pixels[i], &partial.pixels[i] + 4, &before.pixels[i]);
      const auto row = std::ranges::find_if(c.tops, [&](std::int32_t top) { return y >= top && y < top + 24; });
      (row == c.tops.end() ? outside : inside[static_cast<std::size_t>(row - c.tops.begin())]) += changed;
    }
    for (const std::size_t changed : inside) EXPECT_GE(changed, 20u);
    EXPECT_EQ(outside, 0u);

    expect_whole_redraw_shows(run, watch, partial);
  }
}

TEST(WindowPartialRedraw, TabRedrawsOnlyTheRingsItMovesAndShowsWhatAWholeRedrawShows) {
  WindowRun run(labelled_rows_window(), labelled_rows);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const auto xid = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle()).window;
  testing::DamageWatch watch(xid);
  ASSERT_TRUE(watch.ok());
  // The keys go to the window under the pointer: it rests on the faded row.
  platform::testing::FakeInput input;
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  input.move_to(static_cast<std::int16_t>(origin.x + 100), static_cast<std::int16_t>(origin.y + 228));
  input.sync();
  ASSERT_TRUE(run.until([&] { return run.host()->idle(); }));
  watch.take();
  // Each press moves the ring to the next row: a ring leaves one row and reaches the
  // next, and only those rows' pixels are drawn.
  pixels::RgbaImage shown = testing::screenshot(*run.host()->window());
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    const std::uint64_t presented = run.host()->presented_frames();
    input.tap(0xff09);  // Tab
    input.sync();
    std::vector<DamagedArea> areas;
    ASSERT_TRUE(run.until([&] {
      const std::vector<DamagedArea> more = watch.take();
      areas.insert(areas.end(), more.begin(), more.end());
      return run.host()->presented_frames() > presented && run.host()->idle() && !areas.empty();
    }));
    std::uint64_t drawn = 0;
    for (const DamagedArea& a : areas) {
      SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
                   std::to_string(a.height));
      EXPECT_LE(a.y + static_cast<std::int32_t>(a.height), static_cast<std::int32_t>(kRowHeight) * (press + 1))
          << "below the rows the ring left and reached";
      drawn += std::uint64_t{a.width} * a.height;
    }
    EXPECT_LE(drawn, std::uint64_t{200} * 24 * 2 * 2) << "the window has 48000 pixels";
    const pixels::RgbaImage now = testing::screenshot(*run.host()->window());
    ASSERT_EQ(now.pixels.size(), shown.pixels.size());
    EXPECT_NE(now.pixels, shown.pixels) << "the ring moved";
    shown = now;
  }
  expect_whole_redraw_shows(run, watch, shown);
}

}  // namespace
}  // namespace kelp::windows
