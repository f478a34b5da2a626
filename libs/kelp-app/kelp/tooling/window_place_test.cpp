// Placements a headless run's application asks for through its handle: each
// is answered on the virtual display that holds the window, with a
// "kelp-placed " line on standard output, and the tree keeps the last answer.
#include "kelp/tooling/window_place.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

struct Placer {};

using windows::overlay::PositionMode;

// Buttons that ask for the window's placement, one mode each.
app::AppSpec placer_spec() {
  app::AppSpec spec{.title = "Placer",
                    .initial_state = [] { return runtime::app_state(Placer{}); },
                    .geometry = {.width = 200, .height = 100}};
  const windows::AppHandle handle = spec.handle;
  spec.view = [handle](el::StateRef) {
    el::El row = el::El::group().direction(el::FlexDirection::Row).key("buttons").size(200, 100);
    const std::pair<const char*, PositionMode> asked[] = {
        {"corner", windows::overlay::Anchored{.h = windows::overlay::HEdge::End,
                                              .v = windows::overlay::VEdge::Bottom,
                                              .inset1 = 10,
                                              .inset2 = 20}},
        {"past-edge", windows::overlay::Frame{.x = 900, .y = 6, .width = 200, .height = 100}},
    };
    for (const auto& [key, mode] : asked) {
      row = std::move(row).child(el::El()
                                     .key(key)
                                     .size(50, 50)
                                     .background({0.3f, 0.3f, 0.8f, 1})
                                     .interaction_flag(true)
                                     .on_press([handle, mode](Placer&, el::Tx&) { handle.request_placement(mode); }));
    }
    return row;
  };
  return spec;
}

struct Answer {
  std::uint64_t display = 0;
  std::vector<double> frame;
  double t = 0;
};

// The objects of the "kelp-placed " lines, in order.
std::vector<Answer> answers(const std::string& out) {
  std::vector<Answer> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("kelp-placed ")) continue;
    const auto v = json::read_document(line.substr(12), [](json::Reader& r) { return json::Value::from_json(r); });
    if (!v || !v->as_object()) {
      ADD_FAILURE() << "not an object: " << line;
      continue;
    }
    const json::Value::Object& o = *v->as_object();
    EXPECT_EQ(o.size(), 3u) << line;
    Answer a{.display = static_cast<std::uint64_t>(*o.at("display").as_f64()), .t = *o.at("t").as_f64()};
    for (const json::Value& n : *o.at("frame").as_array()) a.frame.push_back(*n.as_f64());
    found.push_back(a);
  }
  return found;
}

TEST(HeadlessPlacement, EachRequestIsAnsweredOnTheDisplayThatHoldsTheWindow) {
  const base::testing::TempDir dir("kelp-headless-placed");
  // A 800 x 600 primary display and a second one to its right: the window
  // starts centred on the first.
  std::ofstream(dir.path() / "script.json") << R"({"displays": [{"frame": [0, 0, 800, 600], "primary": true},
                                                                 {"frame": [800, 0, 1000, 700], "id": 7}],
      "events": [{"t": 0.1, "key": "corner"}, {"t": 0.2, "key": "past-edge"}, {"t": 0.3, "key": "corner"}]})";
  ToolingArgs options;
  options.script = (dir.path() / "script.json").string();
  options.tree = (dir.path() / "tree.json").string();
  options.scale = 1;
  options.at = TimeRef{.seconds = 0.5};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run(placer_spec(), options, false);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::vector<Answer> got = answers(::testing::internal::GetCapturedStdout());
  const struct {
    const char* name;
    std::uint64_t display;
    std::vector<double> frame;
    double t;
  } expected[] = {
      {"at the first display's corner", 1, {580, 490, 200, 100}, 0.18},
      {"an offset on the first display that lies on the second", 1, {900, 6, 200, 100}, 0.28},
      {"the second display holds the window now: its corner", 7, {1580, 590, 200, 100}, 0.38},
  };
  ASSERT_EQ(got.size(), std::size(expected)) << err;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].display, expected[i].display) << expected[i].name;
    EXPECT_EQ(got[i].frame, expected[i].frame) << expected[i].name;
    // A tap is released 0.08 s after it starts, and the press handler runs
    // then: the answer comes in that frame (frames come every 1/60 s).
    EXPECT_NEAR(got[i].t, expected[i].t, 1.0 / 60) << expected[i].name;
  }
  std::ifstream in(dir.path() / "tree.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  ASSERT_TRUE(tree.has_value()) << err;
  const json::Value::Object& placed = *tree->as_object()->at("placed").as_object();
  EXPECT_EQ(*placed.at("display").as_f64(), 7.0);
  const json::Value::Array& frame = *placed.at("frame").as_array();
  EXPECT_EQ(*frame.at(0).as_f64(), 1580.0);
  EXPECT_EQ(*frame.at(1).as_f64(), 590.0);
}

}  // namespace
}  // namespace kelp::tooling::headless
