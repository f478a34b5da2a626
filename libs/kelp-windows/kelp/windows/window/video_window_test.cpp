// A video element in a real window on a private X server, drawn on the software
// GPU device: the player decodes its file and follows the real clock while it
// plays, a click on Pause (through XTest) holds its picture and time, a click on
// Play goes on from there, and the player's state is read as tooling's JSON
// from the window's committed tree.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/tooling/trace/media_state.h"
#include "kelp/video/player.h"
#include "kelp/video/testing/media_files.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::video_window {
namespace {

using testing::TestState;
using testing::WindowRun;

std::shared_ptr<video::Player> shown_player;  // the player the view's buttons control, set by the test
std::shared_ptr<draw::NativeSurface> shown_surface;

// The video fills 8..168 across and 8..98 down; Pause sits at 8..108 and Play at
// 116..216 across, 106..136 down.
el::El video_view(el::StateRef) {
  el::El video = el::El::column().key("video").size(160, 90);
  video.decor_mut().video = el::VideoSource{.surface = shown_surface};
  const auto button = [](std::string key, el::Color colour) {
    return el::El().key(std::move(key)).size(100, 30).background(colour);
  };
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(std::move(video))
      .child(el::El::column()
                 .key("buttons")
                 .direction(el::FlexDirection::Row)
                 .gap(8)
                 .child(button("pause", {0.3f, 0.3f, 0.3f, 1}).label("Pause").on_press([](TestState&, el::Tx&) {
                   shown_player->pause();
                 }))
                 .child(button("play", {0.6f, 0.6f, 0.6f, 1}).label("Play").on_press([](TestState&, el::Tx&) {
                   shown_player->play();
                 })));
}

WindowSpec spec_of() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo video";
  spec.size = Points{240, 150};
  return spec;
}

enum class Shown : std::uint8_t { red, green, blue, other };

// Red and green last two seconds each: a click waits for the window's next
// frame, which on a loaded machine may come well after the colour it follows
// first showed. Blue lasts long enough that however late the click on Pause
// lands, it lands before the end; the run then seeks near the end rather than
// waiting for it.
constexpr double kSegment = 2.0;
constexpr int kBlueSegments = 15;
constexpr double kDuration = (2 + kBlueSegments) * kSegment;

// The colour the video shows at `time`.
Shown colour_at(double time) {
  if (time < kSegment) return Shown::red;
  return time < 2 * kSegment ? Shown::green : Shown::blue;
}

// The video's colours, each shown for one segment.
std::vector<std::string> colours() {
  std::vector<std::string> out = {"red", "0x00ff00"};
  out.insert(out.end(), kBlueSegments, "blue");
  return out;
}

// The tooling JSON of the player's state, its duration and size before `rest`.
std::string reported_as(const std::string& rest) {
  std::string duration;
  json::Value(kDuration).to_json(duration);
  return R"({"duration":)" + duration + R"(,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":[64,36])" + rest;
}

class VideoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path file = dir_.path() / "rgb.mp4";
    video::testing::write_colour_video(file, colours(), 10, kSegment);
    shown_surface = std::make_shared<draw::NativeSurface>();
    shown_player = video::Player::create({.source = file});
    shown_player->attach(*shown_surface);
    shown_player->play();
    run_ = std::make_unique<WindowRun>(spec_of(), video_view);
    input_ = std::make_unique<platform::testing::FakeInput>();  // a client of the run's own X server
  }
  void TearDown() override {
    input_.reset();
    run_.reset();
    shown_player.reset();
    shown_surface.reset();
  }

  // The window's pixel at the video's centre.
  std::array<int, 3> centre() const {
    const pixels::RgbaImage image = testing::screenshot(*run_->host()->window());
    const std::size_t i = (std::size_t{53} * image.width + 88) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
  }
  // What a failure shows: the pixel and the player's state.
  std::string seen() const {
    const std::array<int, 3> c = centre();
    return "centre " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "; " +
           reported_text();
  }
  // The colour the window shows at the video's centre.
  Shown shown() const {
    const auto [r, g, b] = centre();
    if (r > g + 120 && r > b + 120) return Shown::red;
    if (g > r + 120 && g > b + 120) return Shown::green;
    if (b > r + 120 && b > g + 120) return Shown::blue;
    return Shown::other;
  }
  // The player's state as the window's tree reports it.
  json::Value reported() const {
    for (const auto& [path, snapshot] : tooling::trace::media_snapshots(run_->state().nodes)) {
      if (path.ends_with("/app/video")) return tooling::trace::media_state(snapshot);
    }
    return nullptr;
  }
  std::string reported_text() const {
    std::string out;
    reported().to_json(out);
    return out;
  }
  const json::Value* member(const json::Value& v, const char* key) const {
    const json::Value::Object* o = v.as_object();
    if (!o) return nullptr;
    const auto m = o->find(key);
    return m == o->end() ? nullptr : &m->second;
  }
  std::string state_of(const json::Value& v) const {
    const json::Value* s = member(v, "state");
    return s && s->as_string() ? *s->as_string() : "";
  }
  double time_of(const json::Value& v) const {
    const json::Value* t = member(v, "time");
    return t ? t->as_f64().value_or(-1) : -1;
  }
  void click(int x, int y) {
    const platform::PhysicalPosition origin =
        run_->host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input_->move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input_->sync();
    ASSERT_TRUE(run_->until([&] { return run_->state().input.pointer.pos.x == static_cast<float>(x); }));
    input_->button(1, true);
    input_->button(1, false);
    input_->sync();
  }
  // Pumps the window for `seconds` of wall time.
  void pump_for(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ASSERT_TRUE(run_->until([&] { return std::chrono::steady_clock::now() >= until; }));
  }

  base::testing::TempDir dir_{"kelp-video-window"};
  std::unique_ptr<WindowRun> run_;
  std::unique_ptr<platform::testing::FakeInput> input_;
};

TEST_F(VideoWindow, PlaysPausesAndReportsItsStateAsJson) {
  ASSERT_EQ(run_->failure(), "");
  ASSERT_TRUE(run_->until([&] { return run_->host() && run_->host()->launched() && shown() == Shown::red; })) << seen();
  json::Value playing = reported();
  EXPECT_EQ(state_of(playing), "playing");
  EXPECT_TRUE(reported_text().starts_with(reported_as(""))) << reported_text();
  // It plays on by itself: the frames keep coming and the picture changes.
  ASSERT_TRUE(run_->until([&] { return shown() == Shown::green; })) << seen();
  EXPECT_GE(time_of(reported()), kSegment);

  click(58, 121);  // Pause
  ASSERT_TRUE(run_->until([&] { return state_of(reported()) == "ready"; })) << reported_text();
  pump_for(0.2);  // the frame after the click shows the held picture
  const double held = time_of(reported());
  EXPECT_GE(held, kSegment);
  EXPECT_LT(held, kDuration);
  const Shown at_held = colour_at(held);
  EXPECT_EQ(shown(), at_held) << "held at " << held << "; " << seen();
  pump_for(1.2);
  EXPECT_EQ(time_of(reported()), held);
  EXPECT_EQ(shown(), at_held) << seen();
  std::string held_text;
  json::Value(held).to_json(held_text);
  EXPECT_EQ(reported_text(), reported_as(R"(,"state":"ready","time":)" + held_text + "}"));

  click(166, 121);  // Play
  ASSERT_TRUE(run_->until([&] { return shown() == Shown::blue && time_of(reported()) > held; })) << seen();
  EXPECT_EQ(state_of(reported()), "playing");
  shown_player->seek(kDuration - 0.5);
  ASSERT_TRUE(run_->until([&] { return state_of(reported()) == "ended"; }));
  std::string end_text;
  json::Value(kDuration).to_json(end_text);
  EXPECT_EQ(reported_text(), reported_as(R"(,"state":"ended","time":)" + end_text + "}"));
  EXPECT_EQ(shown(), Shown::blue);  // the last picture stays
}

}  // namespace
}  // namespace kelp::windows::video_window
