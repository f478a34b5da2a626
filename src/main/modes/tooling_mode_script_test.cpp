// Input scripts replayed by `talvo --script`: a click on the real window's
// navigation, or the page's shortcut, shows the page in the snapshot, pixel
// for pixel as the page's scene draws it; a snapshot cut to an element's key shows that
// element; a script that names no element ends the run with its reason.
// With --keys the typed keys are drawn as a cap in the chosen corner, and
// with --pointer a press leaves a ripple where it happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/pixels/image_decode.h"
#include "main/testing/late_bus.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main_window/views.h"

namespace talvo::main {
namespace {

using Pixels = kelp::pixels::RgbaImage;

Pixels read_png(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = kelp::pixels::decode(bytes, 1u << 14);
  EXPECT_TRUE(image) << path << ": " << (image ? "" : image.error());
  return image ? *image : Pixels{};
}

// The number of channels further apart than 2/255.
std::size_t channels_apart(const Pixels& a, const Pixels& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.pixels.size() != b.pixels.size()) return a.pixels.size() + b.pixels.size();
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) off += std::abs(int{a.pixels[i]} - int{b.pixels[i]}) > 2 ? 1 : 0;
  return off;
}

// Whether `part` equals the region of `whole` at (x, y).
bool region_equals(const Pixels& whole, const Pixels& part, std::uint32_t x, std::uint32_t y) {
  for (std::uint32_t row = 0; row < part.height; ++row) {
    const auto from = whole.pixels.begin() + (std::size_t{y + row} * whole.width + x) * 4;
    if (!std::equal(from, from + std::size_t{part.width} * 4, part.pixels.begin() + std::size_t{row} * part.width * 4))
      return false;
  }
  return true;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> find_region(const Pixels& whole, const Pixels& part) {
  for (std::uint32_t y = 0; y + part.height <= whole.height; ++y)
    for (std::uint32_t x = 0; x + part.width <= whole.width; ++x)
      if (region_equals(whole, part, x, y)) return std::pair(x, y);
  return std::nullopt;
}

// The window's scene at 2.5 s, as `talvo --snap --scene` draws it.
Pixels scene_snapshot(const std::string& scene, const std::map<std::string, std::optional<std::string>>& env,
                      const std::filesystem::path& dir) {
  const testing::ProcessResult made = testing::run_talvo(
      {"--snap", scene + ".png", "--scene", scene, "--scale", "1", "--at", "2.5", "--theme", "light"}, env, dir);
  EXPECT_EQ(made.status, 0) << scene << ": " << made.err;
  return read_png(dir / (scene + ".png"));
}

TEST(ToolingModeScript, AClickOrTheShortcutOfAPageShowsItInTheSnapshot) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-script");
  std::ofstream(dir.path() / "click.json") << R"([{"t":0.1,"key":"nav-Snippets"}])";
  std::ofstream(dir.path() / "keys.json") << R"([{"t":0.1,"type":"key","name":"3","cmd":true}])";
  const std::map<std::string, std::optional<std::string>> env = home.env();
  const Pixels snippets = scene_snapshot("snippets", env, dir.path());
  const Pixels dictation = scene_snapshot("dictation", env, dir.path());
  for (const char* script : {"click.json", "keys.json"}) {
    const testing::ProcessResult made =
        testing::run_talvo({"--script", script, "--scene", "dictation", "--scale", "1", "--at", "2.5", "--theme",
                            "light", "--snap", std::string(script) + ".png"},
                           env, dir.path());
    ASSERT_EQ(made.status, 0) << script << ": " << made.err;
    const Pixels snap = read_png(dir.path() / (std::string(script) + ".png"));
    EXPECT_EQ(channels_apart(snap, snippets), 0u) << script;
    EXPECT_GT(channels_apart(snap, dictation), 1000u) << script << ": the page changed";
  }

  // The tab the click pressed, cut out where the whole snapshot has it.
  const testing::ProcessResult cropped =
      testing::run_talvo({"--script", "click.json", "--scene", "dictation", "--scale", "1", "--at", "2.5", "--theme",
                          "light", "--snap", "tab.png", "--crop", "nav-Snippets"},
                         env, dir.path());
  ASSERT_EQ(cropped.status, 0) << cropped.err;
  const Pixels tab = read_png(dir.path() / "tab.png");
  EXPECT_EQ(tab.width, 196u);
  EXPECT_EQ(tab.height, 30u);
  EXPECT_TRUE(find_region(read_png(dir.path() / "click.json.png"), tab).has_value());
}

// A scene shows the sign-in as read, however slow the secret store is to
// answer: over a session bus that lets each connection through only after
// three seconds, the scene's snapshot is the one taken over the bus itself.
TEST(ToolingModeScript, ASceneWaitsForTheSignInReadOfASlowSecretStore) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-late-bus");
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(bus, nullptr) << "the tests' secret store has no bus";
  const testing::LateBus late(bus, dir.path().string(), 3.0);
  ASSERT_TRUE(late.address().starts_with("unix:path=")) << late.address();

  std::map<std::string, std::optional<std::string>> env = home.env();
  const Pixels prompt = scene_snapshot("snippets", env, dir.path());
  env["DBUS_SESSION_BUS_ADDRESS"] = late.address();
  const Pixels late_read = scene_snapshot("snippets", env, dir.path());
  ASSERT_FALSE(prompt.pixels.empty());
  EXPECT_EQ(channels_apart(late_read, prompt), 0u);
}

// The run's appearance (--theme) is the system's for the window: a window
// that follows the system takes it, one whose theme is chosen keeps its own.
TEST(ToolingModeScript, AWindowThatFollowsTheSystemTakesTheRunsAppearance) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-appearance");
  // A press on Settings' "System" theme, found by its key in the page's tree.
  const testing::ProcessResult listed =
      testing::run_talvo({"--tree", "tree.json", "--scene", "settings", "--scale", "1"}, home.env(), dir.path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::ifstream tree_file(dir.path() / "tree.json");
  const std::string tree{std::istreambuf_iterator<char>(tree_file), std::istreambuf_iterator<char>()};
  const std::size_t end = tree.find("/theme/segment0\"");
  ASSERT_NE(end, std::string::npos) << "the theme's System segment";
  const std::size_t start = tree.rfind('"', end) + 1;
  std::ofstream(dir.path() / "system.json")
      << R"([{"t":0.1,"key":")" << tree.substr(start, end + std::strlen("/theme/segment0") - start) << R"("}])";
  const struct {
    const char* name;
    std::vector<std::string> options;
    bool dark;
  } cases[] = {
      {"light chosen, in a dark run", {"--theme", "dark"}, false},
      {"following the system, in a light run", {"--script", "system.json", "--theme", "light"}, false},
      {"following the system, in a dark run", {"--script", "system.json", "--theme", "dark"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--snap", "theme.png", "--scene", "settings", "--scale", "1", "--at", "1.5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::ProcessResult made = testing::run_talvo(args, home.env(), dir.path());
    ASSERT_EQ(made.status, 0) << c.name << ": " << made.err;
    const Pixels snap = read_png(dir.path() / "theme.png");
    ASSERT_FALSE(snap.pixels.empty()) << c.name;
    // The page's background beside its title.
    const std::size_t at = (std::size_t{20} * snap.width + 700) * 4;
    const int luma = (snap.pixels[at] * 3 + snap.pixels[at + 1] * 6 + snap.pixels[at + 2]) / 10;
    EXPECT_EQ(luma < 128, c.dark) << c.name << ": luma " << luma;
  }
}

// A box of a frame, in pixels (scale 1: points).
struct Box {
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
  bool holds(std::uint32_t x, std::uint32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct Differences {
  std::vector<std::size_t> per_box;
  std::size_t outside = 0;
};

// The pixels of `a` and `b` further apart than 2/255 in any channel, counted
// per box and outside every box.
Differences differences(const Pixels& a, const Pixels& b, const std::vector<Box>& boxes) {
  Differences d{.per_box = std::vector<std::size_t>(boxes.size(), 0)};
  EXPECT_EQ(a.pixels.size(), b.pixels.size());
  if (a.pixels.size() != b.pixels.size()) return d;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      const std::size_t at = (std::size_t{y} * a.width + x) * 4;
      bool off = false;
      for (std::size_t c = 0; c < 4; ++c) off = off || std::abs(int{a.pixels[at + c]} - int{b.pixels[at + c]}) > 2;
      if (!off) continue;
      bool boxed = false;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].holds(x, y)) continue;
        ++d.per_box[i];
        boxed = true;
      }
      d.outside += boxed ? 0 : 1;
    }
  }
  return d;
}

TEST(ToolingModeScript, KeysAreCaptionedInTheirCornerAndPressesRippled) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-keys");
  // Typed text, then a press on the window's empty middle; the snapshot is
  // taken 0.1 s after the press, while its ripple shows.
  std::ofstream(dir.path() / "keys.json")
      << R"([{"t":0.9,"type":"type","text":"hi"},{"t":1.0,"x":640,"y":420}])";
  const std::map<std::string, std::optional<std::string>> env = home.env();
  const auto snap = [&](std::vector<std::string> extra, const std::string& name) {
    std::vector<std::string> args{"--script", "keys.json", "--scene", "dictation", "--scale", "1",
                                  "--at",     "1.1",       "--snap",    name};
    args.insert(args.end(), extra.begin(), extra.end());
    const testing::ProcessResult made = testing::run_talvo(args, env, dir.path());
    EXPECT_EQ(made.status, 0) << name << ": " << made.err;
    return read_png(dir.path() / name);
  };
  const Pixels plain = snap({"--theme", "light"}, "plain.png");
  const Pixels both = snap({"--theme", "light", "--keys", "--pointer"}, "both.png");
  const Pixels top_right = snap({"--theme", "light", "--keys", "top-right", "--keys-theme", "dark"}, "top-right.png");
  // The window's frame root has no fill of its own: automatic caps follow the
  // run's appearance, dark without --theme.
  const Pixels automatic = snap({"--keys"}, "automatic.png");
  const auto w = static_cast<std::uint32_t>(main_window::kMainWidth);
  const auto h = static_cast<std::uint32_t>(main_window::kMainHeight);
  ASSERT_EQ(plain.width, w);
  const Box bottom_left{.left = 0, .top = h - 120, .right = 160, .bottom = h};
  const Box ripple{.left = 640 - 30, .top = 420 - 30, .right = 640 + 30, .bottom = 420 + 30};
  const Box top_right_corner{.left = w - 160, .top = 0, .right = w, .bottom = 120};

  const Differences drawn = differences(plain, both, {bottom_left, ripple, top_right_corner});
  EXPECT_GT(drawn.per_box[0], 400u) << "the cap in the bottom-left corner";
  EXPECT_GT(drawn.per_box[1], 200u) << "the ripple at the press";
  EXPECT_EQ(drawn.per_box[2], 0u);
  EXPECT_EQ(drawn.outside, 0u);

  const Differences cornered = differences(plain, top_right, {bottom_left, ripple, top_right_corner});
  EXPECT_EQ(cornered.per_box[0], 0u);
  EXPECT_EQ(cornered.per_box[1], 0u) << "no ripple without --pointer";
  EXPECT_GT(cornered.per_box[2], 400u) << "the cap in the top-right corner";
  EXPECT_EQ(cornered.outside, 0u);

  // Red of a point in each cap's padding, beside its text: a dark cap reads
  // about 94 over the light window, a light one above 200.
  const auto red = [](const Pixels& p, std::uint32_t x, std::uint32_t y) { return p.pixels[(y * p.width + x) * 4]; };
  EXPECT_LT(red(automatic, 30, h - 42), 128) << "the dark appearance";
  EXPECT_GT(red(both, 30, h - 42), 200) << "--theme light";
  EXPECT_LT(red(top_right, w - 30, 42), 128) << "--keys-theme dark";
}

TEST(ToolingModeScript, AScriptThatCannotBeReplayedEndsTheRun) {
  const testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-script-fail");
  std::ofstream(dir.path() / "missing.json") << R"({"events":[{"t":0.1,"key":"nav-Nowhere"}]})";
  std::ofstream(dir.path() / "bad.json") << R"([{"type":"key","name":"Return"}])";
  // A motion is written out step by step: one that lasts for ever would
  // fill memory with its steps.
  std::ofstream(dir.path() / "endless.json") << R"([{"type":"drag","dx":10,"dur":1e12}])";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--script", "missing.json", "--snap", "a.png"}, "script: no element with key \"nav-Nowhere\"\n"},
      {{"--script", "bad.json", "--snap", "a.png"}, "unknown key Return\n"},
      {{"--script", "endless.json", "--snap", "a.png"}, "the script expands to more than 1000000 input records\n"},
      {{"--snap", "a.png", "--crop", "nav-Nowhere"}, "--crop \"nav-Nowhere\": no element has that key or path\n"},
  };
  for (const auto& c : cases) {
    const testing::ProcessResult ran = testing::run_talvo(c.args, home.env(), dir.path());
    EXPECT_EQ(ran.status, 2) << c.args[1];
    EXPECT_TRUE(ran.err.ends_with(c.err)) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));
  }
}

}  // namespace
}  // namespace talvo::main
