// Size, placement and focus requests that an application posts through its
// handle in a --desktop run: a placement keeps the window on the display that
// holds it and prints the window's "kelp-placed " line; a size stays within
// the window's limits; a focus request makes its window the key window. Read
// back through the tree's "windows" array and the lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/windows/window/host.h"

namespace kelp::desktop {
namespace {

struct Pad {};

namespace overlay = windows::overlay;

// "main" asks, through the handles, for its own size and for the placement
// of "side", which starts on the second display.
el::El main_view(windows::AppHandle main, windows::AppHandle side) {
  const auto button = [](const char* key, std::function<void()> ask) {
    return el::El()
        .key(key)
        .size(40, 40)
        .background({0.2f, 0.2f, 0.8f, 1})
        .interaction_flag(true)
        .on_press([ask = std::move(ask)](Pad&, el::Tx&) { ask(); });
  };
  return el::El::group()
      .direction(el::FlexDirection::Row)
      .key("main-pad")
      .size(200, 120)
      .child(button("grow", [main] { main.request_size({300, 200}); }))
      .child(button("shrink-below-limit", [main] { main.request_size({50, 50}); }))
      .child(button("side-to-corner", [side] {
        side.request_placement(overlay::Anchored{.h = overlay::HEdge::End, .v = overlay::VEdge::Bottom, .inset1 = 10,
                                                 .inset2 = 20});
      }))
      .child(button("main-fills", [main] { main.request_placement(overlay::Fill{}); }))
      .child(button("focus-side", [side] { side.request_focus(); }));
}

app::AppSpec pad(const std::string& key, displays::Placement at) {
  app::AppSpec spec{.title = key,
                    .initial_state = [] { return runtime::app_state(Pad{}); },
                    .geometry = {.width = 200, .height = 120, .placement = at}};
  spec.view = [key](el::StateRef) { return el::El().key(key + "-pad").size(200, 120).background({0.9f, 0.9f, 0.9f, 1}); };
  spec.platform_window = [](windows::WindowSpec& w) { w.min_size = windows::Points{150, 100}; };
  return spec;
}

// What "side"'s badge heard of its place on the screen.
std::vector<el::Rect> side_places;

// side-pad (10 points of padding) > badge (30 x 20), which watches its place on the screen.
el::El watching_side(el::StateRef) {
  el::El badge = el::El().key("side-badge").size(30, 20).background({0.8f, 0.3f, 0.2f, 1});
  badge.handlers_mut().on_drawn_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](Pad&, const el::Rect& r, el::Tx&) { side_places.push_back(r); });
  return el::El::column()
      .key("side-pad")
      .size(200, 120)
      .padding(10)
      .align_items(el::item_align::start)
      .background({0.9f, 0.9f, 0.9f, 1})
      .child(std::move(badge));
}

app::AppSpec two_windows(bool side_watches = false) {
  app::AppSpec main = pad("main", {.position = displays::FrameIn{.x = 20, .y = 20, .width = 200, .height = 120}});
  app::AppSpec side = pad("side", {.display = displays::OnDisplay{2},
                                   .position = displays::FrameIn{.x = 30, .y = 40, .width = 200, .height = 120}});
  if (side_watches) side.view = watching_side;
  main.view = [m = main.handle, s = side.handle](el::StateRef) { return main_view(m, s); };
  app::WindowSpec window = app::WindowSpec::keyed("side", std::move(side));
  window.geometry = window.app.geometry;
  main.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(window), true));
  return main;
}

using Frames = std::map<std::string, std::vector<double>>;

struct Ran {
  Frames frames;                  // from the tree, relative to the output's corner
  std::vector<std::string> lines;  // "kelp-placed " lines after the start's
  std::vector<std::string> focused;  // the windows the tree marks focused
};

Ran run_desktop(const std::string& events, bool side_watches = false) {
  const base::testing::TempDir dir("desktop-requests");
  pixels::RgbaImage backdrop{.width = 64, .height = 64};
  backdrop.pixels.assign(std::size_t{64} * 64 * 4, 90);
  EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  // The primary display, and a second one to its right.
  std::ofstream(dir.path() / "script.json")
      << R"({"displays": [{"frame": [0, 0, 700, 400], "primary": true}, {"frame": [700, 0, 600, 400], "id": 2}],
             "events": )"
      << events << "}";
  tooling::ToolingArgs options;
  options.desktop = (dir.path() / "backdrop.png").string();
  options.script = (dir.path() / "script.json").string();
  options.tree = (dir.path() / "tree.json").string();
  options.scale = 1;
  options.at = tooling::TimeRef{.seconds = 0.5};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto ran = app::App::run(two_windows(side_watches), options);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ran) << err;
  Ran result;
  std::istringstream in_out(out);
  for (std::string line; std::getline(in_out, line);)
    if (line.starts_with("kelp-placed ") && !line.contains("\"t\":0.0")) result.lines.push_back(line);
  std::ifstream in(dir.path() / "tree.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!tree) {
    ADD_FAILURE() << "no tree: " << err;
    return result;
  }
  for (const json::Value& w : *tree->as_object()->at("windows").as_array()) {
    const json::Value::Object& o = *w.as_object();
    std::vector<double>& frame = result.frames[*o.at("key").as_string()];
    for (const json::Value& n : *o.at("frame").as_array()) frame.push_back(*n.as_f64());
    if (const bool* f = o.at("focused").as_bool(); f && *f) result.focused.push_back(*o.at("key").as_string());
  }
  return result;
}

TEST(DesktopWindowRequests, SizesStayWithinTheLimitsAndPlacementsOnTheWindowsDisplay) {
  const struct {
    const char* name;
    const char* events;
    Frames frames;
    std::vector<std::string> lines;  // each without its time
  } cases[] = {
      {"nothing asked", "[]", {{"main", {20, 20, 200, 120}}, {"side", {730, 40, 200, 120}}}, {}},
      {"main grows where it is", R"([{"t":0.1,"key":"grow"}])",
       {{"main", {20, 20, 300, 200}}, {"side", {730, 40, 200, 120}}}, {}},
      {"main shrinks to its minimum", R"([{"t":0.1,"key":"shrink-below-limit"}])",
       {{"main", {20, 20, 150, 100}}, {"side", {730, 40, 200, 120}}}, {}},
      {"side goes to the corner of the display it is on", R"([{"t":0.1,"key":"side-to-corner"}])",
       {{"main", {20, 20, 200, 120}}, {"side", {1080, 270, 200, 120}}},
       {R"(kelp-placed {"display":2,"frame":[1080.0,270.0,200.0,120.0],"t":)", R"("window":"side"})"}},
      {"main fills its display", R"([{"t":0.1,"key":"main-fills"}])",
       {{"main", {0, 0, 700, 400}}, {"side", {730, 40, 200, 120}}},
       {R"(kelp-placed {"display":1,"frame":[0.0,0.0,700.0,400.0],"t":)", R"("window":"main"})"}},
  };
  for (const auto& c : cases) {
    const Ran ran = run_desktop(c.events);
    EXPECT_EQ(ran.frames, c.frames) << c.name;
    if (c.lines.empty()) {
      EXPECT_THAT(ran.lines, ::testing::IsEmpty()) << c.name;
      continue;
    }
    ASSERT_EQ(ran.lines.size(), 1u) << c.name;
    EXPECT_THAT(ran.lines[0], ::testing::StartsWith(c.lines[0])) << c.name;
    EXPECT_THAT(ran.lines[0], ::testing::EndsWith(c.lines[1])) << c.name;
  }
}

// A click on "main" makes it the key window; the same click asking for the
// focus of "side" hands the keyboard to "side".
TEST(DesktopWindowRequests, AFocusRequestMakesItsWindowTheKeyWindow) {
  const struct {
    const char* name;
    const char* events;
    std::vector<std::string> focused;
  } cases[] = {
      {"a click that asks nothing of the focus", R"([{"t":0.1,"key":"grow"}])", {"main"}},
      {"a click that asks the focus for side", R"([{"t":0.1,"key":"focus-side"}])", {"side"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run_desktop(c.events).focused, c.focused) << c.name;
}

// A window of the desktop is where the desktop put it: an element that watches its
// place on the screen hears its rectangle moved by the window's place on the
// desktop, first where the window opened and again when a placement moves it.
TEST(DesktopWindowRequests, AnElementWatchingItsPlaceOnTheScreenHearsWhereItsWindowIs) {
  const struct {
    const char* name;
    const char* events;
    std::vector<el::Rect> heard;
  } cases[] = {
      {"side where it opened, on the second display", "[]", {{730 + 10, 40 + 10, 30, 20}}},
      {"side moved to the corner of its display",
       R"([{"t":0.1,"key":"side-to-corner"}])",
       {{730 + 10, 40 + 10, 30, 20}, {1080 + 10, 270 + 10, 30, 20}}},
  };
  for (const auto& c : cases) {
    side_places.clear();
    run_desktop(c.events, true);
    EXPECT_EQ(side_places, c.heard) << c.name;
  }
}

}  // namespace
}  // namespace kelp::desktop
