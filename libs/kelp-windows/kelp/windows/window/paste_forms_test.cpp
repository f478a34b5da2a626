// Control+V in a main window on a real X server (Xvfb) whose content takes
// pastes itself: what another client (xclip) offers comes to the window's
// paste handler in every form it reads, the picture of a PNG among them.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/run_program.h"
#include "base/testing/temp_dir.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::paste_forms {
namespace {

using testing::TestState;
using testing::WindowRun;

// The content takes every paste and notes what it was handed.
el::El taker_view(el::StateRef) {
  el::El root = el::El().key("taker").size(220, 120).background({1, 1, 1, 1});
  root.handlers_mut().on_paste = el::Flagged<el::PasteHandler>{
      .fn = el::PasteHandler([](const el::HandlerStates& states, const el::PasteRequest& p, el::Tx&) {
        std::string line = "text \"" + p.text + "\"";
        if (p.html) line += " html";
        if (p.rtf) line += " rtf";
        if (p.image) line += " png " + std::to_string(p.image->width) + "x" + std::to_string(p.image->height);
        states.get<TestState>().heard.push_back(line);
        return true;
      }),
      .flag = 1};
  return root;
}

WindowSpec paste_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo paste forms";
  spec.size = Points{220, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

// xclip owns the clipboard with one form, from its own background process,
// until another owner takes it.
void offer(const std::string& target, const std::filesystem::path& file) {
  const auto offered =
      base::run_program({.argv = {"xclip", "-selection", "clipboard", "-t", target, "-i", file.string()},
                         .environment = std::nullopt,
                         .input = std::nullopt,
                         .capture_output = false,
                         .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  ASSERT_TRUE(offered && offered->status && offered->status->success()) << target;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto held = [&target] {
    const auto out = base::run_program({.argv = {"xclip", "-o", "-selection", "clipboard", "-t", target},
                                        .environment = std::nullopt,
                                        .input = std::nullopt,
                                        .capture_output = true,
                                        .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
    return out && out->status && out->status->success() ? out->out : std::string{};
  };
  ASSERT_EQ(testing::asked_until(bytes, held), bytes) << target;
}

struct PasteFixture {
  explicit PasteFixture(runtime::RootView view) : run(paste_spec(), std::move(view)) {}
  WindowRun run;
  platform::testing::FakeInput input;
  base::testing::TempDir dir{"kelp-paste-forms"};

  bool idle() { return run.host()->launched() && run.host()->idle(); }
  TestState& state() { return run.state().state_ref().as<TestState>(); }
  // A click at (60, 20) in the window.
  bool click() {
    if (!run.failure().empty() || !run.until([&] { return run.host() && idle(); })) return false;
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 20));
    input.button(1, true);
    input.button(1, false);
    input.sync();
    return run.until([&] { return idle(); });
  }
  void control_v() {
    input.key(XKB_KEY_Control_L, true);
    input.tap(XKB_KEY_v);
    input.key(XKB_KEY_Control_L, false);
    input.sync();
  }
  std::filesystem::path file(const char* name, const std::string& bytes) const {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    return dir.path() / name;
  }
  std::filesystem::path picture() const {
    pixels::RgbaImage image{.width = 3, .height = 2};
    image.pixels.assign(std::size_t{3} * 2 * 4, 200);
    EXPECT_TRUE(pixels::testing::write_png(dir.path() / "picture.png", image));
    return dir.path() / "picture.png";
  }
};

TEST(WindowPasteForms, TheWindowsPasteHandlerIsHandedThePictureTheClipboardHolds) {
  PasteFixture f(taker_view);
  ASSERT_TRUE(f.click()) << f.run.failure();
  // Each paste in turn, once the one before has arrived.
  const struct {
    const char* target;
    std::filesystem::path file;
    std::string heard;
  } steps[] = {
      {"image/png", f.picture(), R"(text "" png 3x2)"},
      {"UTF8_STRING", f.file("words.txt", "after"), R"(text "after")"},
  };
  std::vector<std::string> heard;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.target);
    offer(step.target, step.file);
    f.control_v();
    heard.push_back(step.heard);
    EXPECT_TRUE(f.run.until([&] { return f.state().heard.size() == heard.size() && f.idle(); }));
    EXPECT_EQ(f.state().heard, heard);
  }
}

}  // namespace
}  // namespace kelp::windows::paste_forms
