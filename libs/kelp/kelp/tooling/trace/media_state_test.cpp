/*
 * Compares the JSON text of media snapshots byte for byte, so key order, rounding and nulls are
 * all fixed by the expected strings. The first test writes out hand-built snapshots; the second
 * drives a player through a timeline, play and a paint that fails, and reads the result back
 * through snapshot().
 */
#include "kelp/tooling/trace/media_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kelp::tooling::trace {
namespace {

using video::MediaSnapshot;
using video::MediaStateKind;

TEST(MediaState, TheSnapshotsJsonObjectInKeyOrder) {
  struct Case {
    MediaSnapshot snapshot;
    const char* json;
  };
  // Times round to three decimals with halves away from zero: 0.0005 gives 0.001 and -0.0015 gives
  // -0.002. NaN and infinity become null, since JSON has no such numbers, and "error" is present
  // just in the case that has a message.
  const Case cases[] = {
      {{.duration = 2.0, .state = {.kind = MediaStateKind::Ready}, .time = 1.23456, .size = std::array<std::uint32_t, 2>{640, 360}},
       R"({"duration":2.0,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":[640,360],"state":"ready","time":1.235})"},
      {{.duration = 3.5, .state = {.kind = MediaStateKind::Loading}, .time = 0.0005},
       R"({"duration":3.5,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":null,"state":"loading","time":0.001})"},
      {{.state = {.kind = MediaStateKind::Failed, .message = "video playback isn't supported on this platform yet"},
        .time = NAN,
        .rate = INFINITY},
       R"({"duration":null,"error":"video playback isn't supported on this platform yet","kind":"video","looping":false,"muted":false,"rate":null,"size":null,"state":"failed","time":null})"},
      {{.duration = INFINITY, .state = {.kind = MediaStateKind::Playing}, .time = -0.0015, .rate = 0.5f, .audio = true,
        .looping = true, .muted = true},
       R"({"duration":null,"kind":"audio","looping":true,"muted":true,"rate":0.5,"size":null,"state":"playing","time":-0.002})"},
      {{.duration = 1.0, .state = {.kind = MediaStateKind::Ended}, .time = 1.0},
       R"({"duration":1.0,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":null,"state":"ended","time":1.0})"},
  };
  for (const Case& c : cases) {
    std::string out;
    media_state(c.snapshot).to_json(out);
    EXPECT_EQ(out, c.json);
  }
}

// The error wins over playing: a player that failed while playing reports "failed".
TEST(MediaState, AFailureWhilePlayingReportsFailed) {
  draw::NativeSurface surface;
  const auto p = video::Player::create({});
  // A timeline set by hand makes load_locked return early, so the player can play although no
  // decoder was opened.
  p->set_timeline({.length = 2, .frame_interval = 0.5}, 2.0);
  p->play();
  ASSERT_EQ(p->snapshot().state.kind, MediaStateKind::Playing);
  (void)video::paint_video(*p, surface, 0.25, nullptr);  // no decoder: the frame request fails
  std::string out;
  media_state(p->snapshot()).to_json(out);
  // The time is 0.0 although the paint's clock is 0.25: the first step just anchors the clock
  // there.
  EXPECT_EQ(out,
            R"({"duration":2.0,"error":"video playback isn't supported on this platform yet","kind":"video","looping":false,"muted":false,"rate":1.0,"size":null,"state":"failed","time":0.0})");
}

}  // namespace
}  // namespace kelp::tooling::trace
