// Input scripts replayed by `talvo --script`: a click on the real window's
// navigation, or the page's shortcut, shows the page in the snapshot, pixel
// for pixel as the window draws that page; a snapshot cut to an element's key shows that
// element; a script that names no element ends the run with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "main/modes/modes.h"
#include "main/testing/run_talvo.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace talvo::main {
namespace {

using Pixels = kelp::pixels::RgbaImage;

// The window's frame through its own paint road and the renderer, in the
// light appearance at scale 1, with `change` made to its state before the
// first frame and two seconds for its motion to settle.
Pixels window_frame(const std::function<void(main_window::MainWindow&)>& change) {
  const kelp::app::AppSpec spec = modes::talvo_app_spec();
  const auto rt = kelp::app::App::create_runtime(spec, spec.initial_state(), false, main_window::kMainWidth,
                                                 main_window::kMainHeight, 1);
  change(rt->handler_states().get<main_window::MainWindow>());
  rt->needs_commit = true;
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt->services.paint);
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::render::FrameResources resources{.atlas = &rt->text_cx->atlas};
  road.attach(renderer, resources);
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0, 0, 0, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  Pixels frame{.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
  road.detach();
  return frame;
}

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

// The leak check of the program's exit, also passing over what the software
// GPU driver keeps of the shaders a page change compiles: its own objects,
// which it does not free with its device.
std::map<std::string, std::optional<std::string>> driver_leaks_passed(const std::filesystem::path& dir) {
  std::ifstream project(std::filesystem::path(TALVO_SOURCE_DIR) / "scripts" / "lsan-suppressions.txt");
  std::ofstream(dir / "lsan.txt") << project.rdbuf() << "\nleak:libvulkan_lvp.so\n";
  return {{"LSAN_OPTIONS", "suppressions=" + (dir / "lsan.txt").string() + ":print_suppressions=0"}};
}

TEST(ToolingModeScript, AClickOrTheShortcutOfAPageShowsItInTheSnapshot) {
  const base::testing::TempDir dir("talvo-script");
  std::ofstream(dir.path() / "click.json") << R"([{"t":0.1,"key":"nav-Snippets"}])";
  std::ofstream(dir.path() / "keys.json") << R"([{"t":0.1,"type":"key","name":"3","cmd":true}])";
  const auto env = driver_leaks_passed(dir.path());
  const Pixels snippets = window_frame([](main_window::MainWindow& w) { w.show_page(main_window::kPageSnippets); });
  const Pixels dictation = window_frame([](main_window::MainWindow&) {});
  for (const char* script : {"click.json", "keys.json"}) {
    const testing::ProcessResult made = testing::run_talvo(
        {"--script", script, "--scale", "1", "--at", "2.5", "--theme", "light", "--snap", std::string(script) + ".png"},
        env, dir.path());
    ASSERT_EQ(made.status, 0) << script << ": " << made.err;
    const Pixels snap = read_png(dir.path() / (std::string(script) + ".png"));
    EXPECT_EQ(channels_apart(snap, snippets), 0u) << script;
    EXPECT_GT(channels_apart(snap, dictation), 1000u) << script << ": the page changed";
  }

  // The tab the click pressed, cut out where the whole snapshot has it.
  const testing::ProcessResult cropped = testing::run_talvo({"--script", "click.json", "--scale", "1", "--at", "2.5",
                                                             "--theme", "light", "--snap", "tab.png", "--crop",
                                                             "nav-Snippets"},
                                                            env, dir.path());
  ASSERT_EQ(cropped.status, 0) << cropped.err;
  const Pixels tab = read_png(dir.path() / "tab.png");
  EXPECT_EQ(tab.width, 196u);
  EXPECT_EQ(tab.height, 30u);
  EXPECT_TRUE(find_region(read_png(dir.path() / "click.json.png"), tab).has_value());
}

TEST(ToolingModeScript, AScriptThatCannotBeReplayedEndsTheRun) {
  const base::testing::TempDir dir("talvo-script-fail");
  std::ofstream(dir.path() / "missing.json") << R"({"events":[{"t":0.1,"key":"nav-Nowhere"}]})";
  std::ofstream(dir.path() / "bad.json") << R"([{"type":"key","name":"Return"}])";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--script", "missing.json", "--snap", "a.png"}, "script: no element with key \"nav-Nowhere\"\n"},
      {{"--script", "bad.json", "--snap", "a.png"}, "unknown key Return\n"},
      {{"--snap", "a.png", "--crop", "nav-Nowhere"}, "--crop \"nav-Nowhere\": no element has that key or path\n"},
  };
  for (const auto& c : cases) {
    const testing::ProcessResult ran = testing::run_talvo(c.args, {}, dir.path());
    EXPECT_EQ(ran.status, 2) << c.args[1];
    EXPECT_TRUE(ran.err.ends_with(c.err)) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));
  }
}

}  // namespace
}  // namespace talvo::main
