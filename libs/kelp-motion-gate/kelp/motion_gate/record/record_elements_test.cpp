/*
 * Feeds hand-made frames to record_elements and reads back the tracks: duplicate keys, leaving
 * elements, the shown flag, text histories, gaps and painted entries. Track indexes in the checks
 * follow the order in which names first appear.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kelp/motion_gate/record/element_record.h"

namespace kelp::motion_gate {
namespace {

// By default opaque, without background or text, so such an element shows by itself only while it
// has no children.
ElementRecord element(std::string key, std::optional<std::uint32_t> parent = std::nullopt) {
  return {.key_path = std::move(key), .parent = parent, .rect = {0, 0, 10, 10}, .vis = {0, 0, 10, 10}};
}

TEST(MotionRecording, ASecondElementUnderOneKeyIsSampledOnceAndItsChildrenFindTheTrack) {
  MotionRecording rec;
  // The child names index 1, the duplicate that is not sampled, and must still end up under track
  // 0.
  std::vector<ElementRecord> frame{element("/a"), element("/a"), element("/a/b", 1)};
  frame[1].rect.x = 50;
  record_elements(rec, frame, nullptr);
  ASSERT_EQ(rec.tracks.size(), 2u);
  EXPECT_EQ(rec.tracks[0].samples.size(), 1u);
  // The first element's 0 is kept, not the duplicate's 50.
  EXPECT_EQ(rec.tracks[0].samples[0].rect.x, 0);
  EXPECT_EQ(rec.tracks[1].parent, 0u);
  EXPECT_EQ(rec.frame_count, 1u);
}

TEST(MotionRecording, ALeavingElementWhoseKeyIsLiveAgainHasATrackOfItsOwn) {
  MotionRecording rec;
  std::vector<ElementRecord> frame{element("/row"), element("/row")};
  // The leaving element stands before the live one, so this passes only if live keys are gathered
  // before the walk.
  frame[0].exiting = true;
  record_elements(rec, frame, nullptr);
  ASSERT_EQ(rec.tracks.size(), 2u);
  EXPECT_EQ(rec.tracks[0].key, "/row (leaving)");
  EXPECT_EQ(rec.tracks[0].samples[0].flags & sample_flag::exiting, sample_flag::exiting);
  EXPECT_EQ(rec.tracks[1].key, "/row");
}

TEST(MotionRecording, AnElementShowsWhenItPaintsHoldsTextOrNothingAndMakesItsParentShow) {
  MotionRecording rec;
  std::vector<ElementRecord> frame{element("/box"), element("/box/leaf", 0), element("/empty"),
                                   element("/empty/hidden", 2)};
  // With its only child transparent, "/empty" has nothing to make it show, while "/box" shows
  // through its leaf.
  frame[3].opacity = 0;
  record_elements(rec, frame, nullptr);
  const auto shown = [&](std::size_t t) { return (rec.tracks[t].samples[0].flags & sample_flag::shown) != 0; };
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(2));
  EXPECT_FALSE(shown(3));
}

TEST(MotionRecording, TextsKeepEachNewWordWhileShownTextsKeepEveryChange) {
  MotionRecording rec;
  // The middle frame has no text at all. shown_texts stores that as "" and then "Saved" again, but
  // for texts the second "Saved" equals its last entry and is not added.
  for (const std::optional<std::string>& t : {std::optional<std::string>("Saved"), std::optional<std::string>(),
                                             std::optional<std::string>("Saved")}) {
    std::vector<ElementRecord> frame{element("/label")};
    frame[0].text = t;
    record_elements(rec, frame, nullptr);
  }
  const ElementTrack& track = rec.tracks[0];
  EXPECT_EQ(track.texts, (std::vector<std::pair<std::uint64_t, std::string>>{{0, "Saved"}}));
  EXPECT_EQ(track.shown_texts,
            (std::vector<std::pair<std::uint64_t, std::string>>{{0, "Saved"}, {1, ""}, {2, "Saved"}}));
  EXPECT_EQ(track.first_text, "Saved");
}

TEST(MotionRecording, AnElementGoneForThreeFramesKeepsOneTrackWithAGap) {
  MotionRecording rec;
  for (int f = 0; f < 8; ++f) {
    std::vector<ElementRecord> frame{element("/root")};
    // The toast is missing in frames 2, 3 and 4, while the root keeps the recording going.
    if (f < 2 || f > 4) frame.push_back(element("/root/toast", 0));
    record_elements(rec, frame, nullptr);
  }
  ASSERT_EQ(rec.tracks.size(), 2u);
  std::vector<std::uint64_t> frames;
  for (const TrackSample& s : rec.tracks[1].samples) frames.push_back(s.frame);
  // The gap is seen in the frame numbers alone; no placeholder samples are stored for it.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 5, 6, 7}));
}

TEST(MotionRecording, PaintedEntriesFollowTheirSamplesAndAreAbsentWithoutAProbeEntry) {
  MotionRecording rec;
  paint_probe::Samples probe;
  // Only "/a" has a probe entry, so "/b" must get an empty painted entry that keeps its list as
  // long as its samples.
  probe[{.key_path = "/a", .exiting = false}] = paint_probe::PaintSample{.border_width = 2};
  record_elements(rec, std::vector<ElementRecord>{element("/a"), element("/b")}, &probe);
  ASSERT_EQ(rec.tracks[0].painted.size(), 1u);
  ASSERT_TRUE(rec.tracks[0].painted[0].has_value());
  EXPECT_EQ(rec.tracks[0].painted[0]->border_width, 2);
  ASSERT_EQ(rec.tracks[1].painted.size(), 1u);
  EXPECT_FALSE(rec.tracks[1].painted[0].has_value());
}

}  // namespace
}  // namespace kelp::motion_gate
