// The playground's gesture story through talvo --playground --script: a pinch over the
// picture's frame grows the picture by its spread and a turn of the fingers turns it,
// as the caption says; the zoom stops at three times the picture's size, and a double
// press on the frame puts the picture back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/value.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/tree_dump.h"

namespace talvo::main::playground_gestures {
namespace {

using main::testing::keyed;
using main::testing::member_of;
using main::testing::read_json;
using main::testing::text_of;

struct Shown {
  double side = -1;  // the picture's width on the stage, points
  std::string caption;
};

Shown run_story(const base::testing::TempDir& dir, const std::string& script) {
  const main::testing::SignedOutHome home;
  std::ofstream(dir.path() / "script.json") << script;
  const main::testing::ProcessResult ran =
      main::testing::run_talvo({"--tree", (dir.path() / "tree.json").string(), "--playground", "Pinch and turn",
                                "--script", (dir.path() / "script.json").string(), "--scale", "1"},
                               home.env());
  EXPECT_EQ(ran.status, 0) << ran.err;
  const json::Value tree = read_json(dir.path() / "tree.json");
  const json::Value* picture = keyed(tree, "pinch-picture");
  if (picture == nullptr) return {};
  return {.side = *(*member_of(*picture, "rect")->as_array())[2].as_f64(),
          .caption = text_of(keyed(tree, "pinch-caption"))};
}

TEST(PlaygroundGestures, APinchZoomsThePictureAndATurnTurnsItUntilADoublePressPutsItBack) {
  const base::testing::TempDir dir("talvo-playground-gestures");
  struct Case {
    const char* name;
    std::string script;
    Shown shown;
  };
  const Case cases[] = {
      {"as it opens", "[]", {.side = 120, .caption = "Zoomed to 100 %, turned 0°"}},
      {"spread by a half and turned",
       R"([{"t":0.2,"type":"magnify","key":"pinch-frame","delta":0,"phase":"began"},)"
       R"({"t":0.25,"type":"magnify","key":"pinch-frame","delta":0.25},)"
       R"({"t":0.3,"type":"magnify","key":"pinch-frame","delta":0.25},)"
       R"({"t":0.35,"type":"rotate","key":"pinch-frame","degrees":12},)"
       R"({"t":0.4,"type":"rotate","key":"pinch-frame","degrees":-2},)"
       R"({"t":0.45,"type":"magnify","key":"pinch-frame","delta":0,"phase":"ended"}])",
       {.side = 180, .caption = "Zoomed to 150 %, turned 10°"}},
      {"spread far: no more than three times",
       R"([{"t":0.2,"type":"magnify","key":"pinch-frame","delta":4}])",
       {.side = 360, .caption = "Zoomed to 300 %, turned 0°"}},
      {"put back by a double press",
       R"([{"t":0.2,"type":"magnify","key":"pinch-frame","delta":-0.25},)"
       R"({"t":0.3,"type":"rotate","key":"pinch-frame","degrees":30},)"
       R"({"t":0.5,"type":"click","key":"pinch-frame"},{"t":0.6,"type":"click","key":"pinch-frame"},)"
       R"({"t":1.0,"type":"mark","name":"rest"}])",
       {.side = 120, .caption = "Zoomed to 100 %, turned 0°"}},
  };
  for (const Case& c : cases) {
    const Shown shown = run_story(dir, c.script);
    EXPECT_EQ(shown.side, c.shown.side) << c.name;
    EXPECT_EQ(shown.caption, c.shown.caption) << c.name;
  }
}

}  // namespace
}  // namespace talvo::main::playground_gestures
