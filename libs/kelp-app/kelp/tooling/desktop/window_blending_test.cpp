// A window on the virtual desktop whose handler switches it to blending
// sRGB-encoded values draws into the plain twin of its sRGB format, and the
// desktop composes it decoded: a half-transparent black square over white
// shows half of the encoded values (sRGB 128) on the composed frame, where the
// window blending in linear light shows half of linear light (sRGB 188).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::desktop {
namespace {

struct Blending {
  bool encoded = false;
};

// A white panel of 200 x 200 points at (20, 20) whose press switches the
// blending, with a half-transparent black square of 100 points in its middle.
app::AppSpec blending_pad() {
  app::AppSpec spec{.title = "blending",
                    .initial_state = [] { return runtime::app_state(Blending{}); },
                    .geometry = {.width = 200,
                                 .height = 200,
                                 .placement = displays::Placement{
                                     .position = displays::FrameIn{.x = 20, .y = 20, .width = 200, .height = 200}}}};
  spec.view = [](el::StateRef) {
    return el::El()
        .key("panel")
        .size(200, 200)
        .padding(50)
        .background({1, 1, 1, 1})
        .on_press([](Blending& b, runtime::Tx& tx) {
          b.encoded = !b.encoded;
          tx.srgb_blend = b.encoded;
        })
        .child(el::El().size(100, 100).background({0, 0, 0, 0.5f}));
  };
  return spec;
}

TEST(DesktopWindowBlending, AWindowBlendingEncodedValuesIsComposedAsItBlends) {
  const base::testing::TempDir dir("desktop-blending");
  pixels::RgbaImage backdrop{.width = 300, .height = 300};
  backdrop.pixels.assign(std::size_t{300} * 300 * 4, 90);
  ASSERT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  const struct {
    const char* script;
    int grey;
  } cases[] = {{"[]", 188}, {R"([{"t":0.1,"key":"panel"}])", 128}};
  for (const auto& c : cases) {
    std::ofstream(dir.path() / "script.json") << c.script;
    tooling::ToolingArgs options;
    options.desktop = (dir.path() / "backdrop.png").string();
    options.snap = (dir.path() / "desk.png").string();
    options.script = (dir.path() / "script.json").string();
    options.at = tooling::TimeRef{.seconds = 0.5};
    options.scale = 1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto ran = app::App::run(blending_pad(), options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran) << err;
    const pixels::RgbaImage desk = pixels::testing::read_png_or_fail(dir.path() / "desk.png");
    const auto square = pixels::testing::pixel_at(desk, 120, 120);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(square[i], c.grey, 1) << c.script << " channel " << i;
    const auto white = pixels::testing::pixel_at(desk, 40, 40);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(white[i], 255) << c.script << " channel " << i;
  }
}

}  // namespace
}  // namespace kelp::desktop
