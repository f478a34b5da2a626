// A run of several windows: the window --window picks runs headless at the
// scale of the displays the script declares.
#include "kelp/tooling/window_displays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::tooling::headless {
namespace {

// An empty state: the tests look at scale and size, so the application has nothing to remember.
struct Blank {};

app::AppSpec blank_spec(float width) {
  return {.title = "Blank",
          .view = [](el::StateRef) { return el::El().key("blank").size(10, 10).background({1, 1, 1, 1}); },
          .initial_state = [] { return runtime::app_state(Blank{}); },
          .geometry = {.width = width, .height = 20}};
}

// The main window is 30 points wide and the keyed one 50, so the width of a picture tells which of
// them was drawn.
app::AppSpec two_windows() {
  app::AppSpec spec = blank_spec(30);
  spec.windows.push_back(
      std::make_unique<app::KeyedWindow>(app::WindowSpec::keyed("side", blank_spec(50)), true));
  return spec;
}

// An image that does not decode records a failure and gives 0, a width no case expects.
std::uint32_t png_width(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = pixels::decode(bytes, 1u << 14);
  EXPECT_TRUE(image.has_value()) << path;
  return image ? image->width : 0;
}

TEST(WindowDisplays, ThePickedWindowRunsAtItsDisplaysScale) {
  const base::testing::TempDir dir("kelp-window-displays");
  const struct {
    const char* script;
    std::optional<float> scale;
    std::uint32_t width;
  } cases[] = {
      {"[]", std::nullopt, 100},
      {"[]", 3.0f, 150},
      {R"({"displays":[{"frame":[0,0,800,600],"scale":1},{"frame":[800,0,800,600],"scale":4,"primary":true}]})",
       std::nullopt, 200},
      {R"({"displays":[{"frame":[0,0,800,600],"scale":1}]})", 3.0f, 50},
  };
  // Each expected width is the side window's 50 points times the scale: 2 by default, 3 from the
  // option, 4 from the primary display although it is listed second, and 1 from the script, which
  // wins over the option's 3.
  for (const auto& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the run reads it.
    std::ofstream(dir.path() / "s.json") << c.script;
    ToolingArgs options;
    options.window = "side";
    options.script = (dir.path() / "s.json").string();
    options.snap = (dir.path() / "side.png").string();
    options.scale = c.scale;
    ASSERT_TRUE(app::App::run(two_windows(), options)) << c.script;
    EXPECT_EQ(png_width(*options.snap), c.width) << c.script;
  }
}

TEST(WindowDisplaysDeathTest, DisplaysTheScriptGetsWrongEndTheRun) {
  const base::testing::TempDir dir("kelp-window-displays-bad");
  // The frame has three numbers instead of four, and the message counts displays from 0.
  std::ofstream(dir.path() / "s.json") << R"({"displays":[{"frame":[0,0,800]}]})";
  ToolingArgs options;
  options.list_windows = true;
  options.script = (dir.path() / "s.json").string();
  EXPECT_EXIT((void)app::App::run(two_windows(), options), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("script: display 0 needs \"frame\": [x, y, width, height]\n"));
}

}  // namespace
}  // namespace kelp::tooling::headless
