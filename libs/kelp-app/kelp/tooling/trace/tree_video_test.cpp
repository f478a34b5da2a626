// A headless run's element tree carries the state of each element's media
// player: a video that plays on the run's virtual clock is reported with the
// run's time, and a video that cannot play with its error.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/runtime/media_clock.h"
#include "kelp/tooling/headless.h"
#include "kelp/video/player.h"
#include "kelp/video/testing/media_files.h"
#include "kelp/tooling/testing/json_member.h"

namespace kelp::tooling::trace::media_tree {
namespace {

std::shared_ptr<draw::NativeSurface> shown_surface;  // the surface the view shows, set by each test

el::El video_view(el::StateRef) {
  el::El video = el::El::column().key("video").size(64, 36);
  video.decor_mut().video = el::VideoSource{.surface = shown_surface};
  return el::El::column().key("screen").size(120, 80).child(std::move(video)).child(el::El().key("plain").size(10, 10));
}

app::AppSpec video_spec() {
  return {.title = "Video",
          .view = video_view,
          .initial_state = [] { return runtime::app_state(0); },
          .geometry = {.width = 120, .height = 80}};
}

json::Value tree_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

using ::kelp::tooling::testing::member;

// The element of the tree whose path ends with `key`.
const json::Value* element_at(const json::Value& tree, const std::string& key) {
  for (const json::Value& e : *member(tree, "elements")->as_array()) {
    if (member(e, "path")->as_string()->ends_with("/" + key)) return &e;
  }
  return nullptr;
}

std::string text_of(const json::Value& v) {
  std::string out;
  v.to_json(out);
  return out;
}

class TreeVideo : public ::testing::Test {
 protected:
  void SetUp() override { shown_surface = std::make_shared<draw::NativeSurface>(); }
  void TearDown() override { shown_surface.reset(); }
  json::Value run(std::uint64_t frames) {
    ToolingArgs options;
    options.tree = (dir_.path() / "tree.json").string();
    options.frames = frames;
    ::testing::internal::CaptureStderr();
    headless::run(video_spec(), options, false);
    ::testing::internal::GetCapturedStderr();
    return tree_of(*options.tree);
  }
  base::testing::TempDir dir_{"kelp-tree-video"};
};

TEST_F(TreeVideo, APlayingVideoIsReportedAtTheRunsTime) {
  const std::filesystem::path file = dir_.path() / "grey.mp4";
  video::testing::write_colour_video(file, {"gray"}, 30, 2.0);
  const auto player = video::Player::create({.source = file});
  player->attach(*shown_surface);
  player->play();
  const json::Value tree = run(30);
  const json::Value* video = element_at(tree, "video");
  ASSERT_NE(video, nullptr);
  ASSERT_NE(member(*video, "video"), nullptr) << text_of(*video);
  // The player started with the run's first frame, so its time is the media time
  // of the run's last frame, which the thread keeps after the run.
  const std::optional<double> t = runtime::media_clock::now();
  ASSERT_TRUE(t && *t > 0.0);
  std::string time_text;
  json::Value(std::round(*t * 1000.0) / 1000.0).to_json(time_text);
  EXPECT_EQ(text_of(*member(*video, "video")),
            R"({"duration":2.0,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":[64,36],"state":"playing","time":)" +
                time_text + "}");
  EXPECT_EQ(member(*element_at(tree, "plain"), "video"), nullptr);  // no player, no member
}

TEST_F(TreeVideo, AVideoThatCannotPlayIsReportedWithItsError) {
  const std::filesystem::path missing = dir_.path() / "missing.mp4";
  const auto player = video::Player::create({.source = missing});
  player->attach(*shown_surface);
  const json::Value tree = run(3);
  const json::Value* video = element_at(tree, "video");
  ASSERT_NE(video, nullptr);
  ASSERT_NE(member(*video, "video"), nullptr);
  EXPECT_EQ(text_of(*member(*video, "video")),
            R"({"duration":null,"error":"couldn't open )" + missing.string() +
                R"(: No such file or directory","kind":"video","looping":false,"muted":false,"rate":1.0,"size":null,"state":"failed","time":0.0})");
}

}  // namespace
}  // namespace kelp::tooling::trace::media_tree
