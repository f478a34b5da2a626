// `talvo --desktop` shows the main window and the dictation pill at once on
// a virtual desktop composed on the GPU: each placed window prints its
// placement, a click raises and focuses the window it lands on, keys go to
// the key window, and the keycap captions and press ripples are drawn over
// the composed frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"

namespace talvo::main {
namespace {

using Pixels = kelp::pixels::RgbaImage;

// A 1600 x 1100 backdrop of soft gradients.
Pixels backdrop() {
  Pixels image{.width = 1600, .height = 1100};
  image.pixels.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      for (const std::uint32_t c : {40 + 60 * x / image.width, 70 + 80 * y / image.height,
                                    140 + 90 * (x + y) / (image.width + image.height), 255u})
        image.pixels.push_back(static_cast<std::uint8_t>(c));
  return image;
}

TEST(ToolingModeDesktop, TwoWindowsWithCaptionsAndRipplesAreComposedOnTheBackdrop) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  // A click on the main window's Snippets tab makes it the key window, the
  // Settings shortcut goes to it, and a press on the pill's empty corner
  // makes the pill the key window (the main window's shadow shrinks).
  std::ofstream(dir.path() / "desk.json") << R"([{"t":0.1,"key":"nav-Snippets"},
      {"t":0.3,"type":"key","name":"4","cmd":true},
      {"t":0.5,"x":600,"y":970}])";
  const testing::ProcessResult made = testing::run_talvo(
      {"--snap", "desk.png", "--desktop", "backdrop.png", "--scene", "dictation", "--scale", "1", "--theme", "light",
       "--script", "desk.json", "--keys", "--pointer", "--at", "0.55", "--tree", "tree.json"},
      home.env(), dir.path(), std::chrono::seconds(180));
  ASSERT_EQ(made.status, 0) << made.err;
  // The main window centred on the desktop, which is the backdrop's size, and
  // the pill 28 points above its bottom edge.
  EXPECT_EQ(made.out,
            "kelp-placed {\"display\":1,\"frame\":[210.0,150.0,1180.0,800.0],\"t\":0.0,\"window\":\"main\"}\n"
            "kelp-placed {\"display\":1,\"frame\":[580.0,960.0,440.0,112.0],\"t\":0.0,\"window\":\"pill\"}\n");
  EXPECT_NE(made.err.find("kelp: desktop of 2 windows, 34 frames in "), std::string::npos) << made.err;
  // The tree of the main window (the --window default) carries where every
  // window sits and which one has the focus: the pill, pressed last.
  std::ifstream tree_file(dir.path() / "tree.json");
  const std::string tree_text{std::istreambuf_iterator<char>(tree_file), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(tree_text, [](json::Reader& r) { return json::Value::from_json(r); });
  ASSERT_TRUE(tree) << tree_text.substr(0, 200);
  const json::Value::Array* windows = tree->as_object()->at("windows").as_array();
  ASSERT_NE(windows, nullptr);
  const struct {
    const char* key;
    std::vector<double> frame;
    bool focused;
  } expected[] = {{"main", {210, 150, 1180, 800}, false}, {"pill", {580, 960, 440, 112}, true}};
  ASSERT_EQ(windows->size(), std::size(expected));
  for (std::size_t i = 0; i < windows->size(); ++i) {
    const json::Value::Object& w = *(*windows)[i].as_object();
    EXPECT_EQ(*w.at("key").as_string(), expected[i].key);
    std::vector<double> frame;
    for (const json::Value& v : *w.at("frame").as_array()) frame.push_back(*v.as_f64());
    EXPECT_EQ(frame, expected[i].frame) << expected[i].key;
    EXPECT_EQ(*w.at("focused").as_bool(), expected[i].focused) << expected[i].key;
    EXPECT_TRUE(*w.at("visible").as_bool()) << expected[i].key;
  }
  kelp::pixels::testing::expect_golden(kelp::pixels::testing::read_png_or_fail(dir.path() / "desk.png"),
                                       std::string(TALVO_SOURCE_DIR) + "/src/main/modes/goldens", "desktop_two_windows",
                                       std::string(TALVO_BINARY_DIR) + "/golden-output");
}

// A press on the bare desktop takes the focus from every window: the page
// shortcut that follows is dropped (the Snippets page stays). The tree is read once the page change has
// settled: while the old page fades out, both pages are in it.
TEST(ToolingModeDesktop, KeysAfterAPressOnTheBareDesktopAreDropped) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  const struct {
    const char* name;
    const char* between;  // a record between the click and the shortcut
    bool words_page;
  } cases[] = {{"on the window", R"({"t":0.2,"x":700,"y":600},)", true},
               {"on the bare desktop", R"({"t":0.2,"x":40,"y":40},)", false}};
  for (const auto& c : cases) {
    std::ofstream(dir.path() / "keys.json") << R"([{"t":0.1,"key":"nav-Snippets"},)" << c.between
                                            << R"({"t":0.3,"type":"key","name":"4","cmd":true}])";
    const testing::ProcessResult ran = testing::run_talvo(
        {"--tree", "tree.json", "--desktop", "backdrop.png", "--scene", "dictation", "--scale", "1", "--script",
         "keys.json", "--at", "1.2"},
        home.env(), dir.path(), std::chrono::seconds(180));
    ASSERT_EQ(ran.status, 0) << c.name << ": " << ran.err;
    std::ifstream tree_file(dir.path() / "tree.json");
    const std::string tree{std::istreambuf_iterator<char>(tree_file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(tree.find("How Talvo spells your words") != std::string::npos, c.words_page) << c.name;
    EXPECT_EQ(tree.find("Phrases that Talvo expands") != std::string::npos, !c.words_page) << c.name;
    const auto parsed = json::read_document(tree, [](json::Reader& r) { return json::Value::from_json(r); });
    ASSERT_TRUE(parsed) << c.name;
    bool any_focused = false;
    for (const json::Value& w : *parsed->as_object()->at("windows").as_array())
      any_focused = any_focused || *w.as_object()->at("focused").as_bool();
    EXPECT_EQ(any_focused, c.words_page) << c.name;
  }
}

TEST(ToolingModeDesktop, TheFirstPixelsLineCarriesTheWholeOutputsBytes) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  const testing::ProcessResult ran = testing::run_talvo(
      {"--desktop", "backdrop.png", "--scale", "1", "--first-pixels", "--frames", "1"}, home.env(), dir.path(),
      std::chrono::seconds(120));
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::size_t at = ran.out.find("kelp-first-pixels ");
  ASSERT_NE(at, std::string::npos) << ran.out;
  const std::string object = ran.out.substr(at + 18, ran.out.find('\n', at) - at - 18);
  const auto parsed = json::read_document(object, [](json::Reader& r) { return json::Value::from_json(r); });
  ASSERT_TRUE(parsed) << object;
  EXPECT_EQ(*parsed->as_object()->at("pixel_bytes").as_f64(), 1600.0 * 1100 * 4);
  for (const char* key : {"frame_cpu_ms", "gpu_init_ms", "headless_ms"})
    EXPECT_GT(*parsed->as_object()->at(key).as_f64(), 0) << key;
  // The keys in their order.
  EXPECT_LT(object.find("frame_cpu_ms"), object.find("gpu_init_ms"));
  EXPECT_LT(object.find("gpu_init_ms"), object.find("headless_ms"));
  EXPECT_LT(object.find("headless_ms"), object.find("pixel_bytes"));
}

TEST(ToolingModeDesktop, OptionsTheRunCannotTakeEndItWithTheirReason) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  std::ofstream(dir.path() / "nowhere.json") << R"([{"t":0.1,"key":"no-such-key"}])";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--desktop", "backdrop.png", "--list-scenes"}, "--list-scenes lists one window's scenes; drop --desktop"},
      {{"--desktop", "missing.png", "--snap", "x.png"}, "missing.png: No such file or directory"},
      {{"--desktop", "backdrop.png", "--size", "20000x100", "--scale", "1", "--snap", "x.png"},
       "--desktop: the output, 20000x100 points at --scale 1, must be 1 to "},
      {{"--desktop", "backdrop.png", "--script", "nowhere.json", "--snap", "x.png"},
       "script: no element with key no-such-key in a visible window"},
  };
  for (const auto& c : cases) {
    const testing::ProcessResult ran = testing::run_talvo(c.args, home.env(), dir.path(), std::chrono::seconds(120));
    EXPECT_EQ(ran.status, 2) << c.message;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
  }
}

}  // namespace
}  // namespace talvo::main
