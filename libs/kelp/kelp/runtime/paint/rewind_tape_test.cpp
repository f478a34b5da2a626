// The rewind tape through the runtime's own frames: a handler's transaction
// attaches it, each painted frame records the keyed and named nodes the build
// drew, an unchanged frame adds nothing, a paused tape records nothing and a
// node that leaves the tree gets its vanish entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/rewind/tape.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

bool tape_box_shown = true;

el::El tape_view(el::StateRef) {
  el::El column = el::El::column().key("app").padding(10);
  if (tape_box_shown)
    column = std::move(column).child(el::El().key("box").size(80, 40).background({1, 1, 1, 1}).opacity(0.5f));
  return std::move(column).child(el::El().size(30, 20).background({1, 0, 0, 1}));  // unkeyed, unnamed
}

std::shared_ptr<base::PoisonLock<rewind::Tape>> new_tape() {
  return std::make_shared<base::PoisonLock<rewind::Tape>>(rewind::Tape(60, 1 << 20));
}

// The number of the node recorded under `label`.
std::uint32_t number_of(const rewind::Tape& t, const std::string& label) {
  const auto at = std::ranges::find(t.names(), label);
  EXPECT_NE(at, t.names().end()) << label;
  return static_cast<std::uint32_t>(at - t.names().begin());
}

TEST(RewindTapeFrames, AttachedByATransactionAndFilledByPaint) {
  tape_box_shown = true;
  Window w(tape_view);
  const rewind::SharedTape tape = new_tape();
  bool attach = true;
  w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
    if (std::exchange(attach, false)) tx.attach_rewind_tape(tape);
    return false;
  };
  w.frame(0);
  w.frame(1);  // the box's opacity has settled at 0.5 by now
  w.frame(1);
  auto t = tape->lock();
  ASSERT_GE(t->frames().size(), 2u);
  EXPECT_EQ(t->frames().back().time, 2.0) << "the frame's time on the runtime's clock";
  EXPECT_EQ(t->frames().back().word_count, 0u) << "an unchanged frame writes nothing";
  EXPECT_EQ(t->viewport(), (std::array<float, 2>{320, 200}));
  // Keyed nodes only: the unkeyed red box has no label source.
  EXPECT_EQ(t->names().size(), 3u);
  const std::uint32_t box = number_of(*t, "box");
  number_of(*t, "app");
  number_of(*t, "kelp-frame");
  // The box's last values: where the paint drew it, in hundredths of a point,
  // and its opacity in thousandths.
  std::vector<std::int32_t> last(5, 0);
  for (std::size_t i = 0; i < t->words().size();) {
    const std::uint32_t header = t->words()[i++];
    for (int b = 0; b < 5; ++b)
      if ((header & (1u << b)) != 0) {
        const auto v = static_cast<std::int32_t>(t->words()[i++]);
        if (header / 32 == box) last[b] = v;
      }
  }
  const commit::FlatNode& drawn = w.node("box");
  EXPECT_EQ(last, (std::vector<std::int32_t>{1000, 1000, 8000, 4000, 500}));
  EXPECT_EQ(drawn.rect.x0, 10.0f);
}

TEST(RewindTapeFrames, PausedTapeRecordsNothingAndAVanishedNodeIsMarked) {
  tape_box_shown = true;
  Window w(tape_view);
  const rewind::SharedTape tape = new_tape();
  w.rt.rewind_tape = tape;
  w.frame(0);
  w.frame(1);
  const std::size_t frames = tape->lock()->frames().size();
  tape->lock()->paused = true;
  w.frame(0.5);
  EXPECT_EQ(tape->lock()->frames().size(), frames) << "a paused tape begins and ends no frame";
  tape->lock()->paused = false;
  tape_box_shown = false;
  w.commit_next_frame();
  for (int i = 0; i < 4; ++i) w.frame(0.5);
  auto t = tape->lock();
  const std::uint32_t box = number_of(*t, "box");
  EXPECT_NE(std::ranges::find(t->words(), box * 32), t->words().end()) << "the box's vanish entry";
}

}  // namespace
}  // namespace kelp::runtime::paint
