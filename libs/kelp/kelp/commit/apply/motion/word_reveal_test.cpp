// Per-word reveal: the start time of each appended word.
#include "kelp/commit/apply/motion/word_reveal.h"

#include <gtest/gtest.h>

#include <string>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply::motion {
using runtime::commit_driver::apply_window;
namespace {

std::string words(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "word ";
  return out;
}

struct RevealCase {
  const char* name;
  std::string before, after;
  double window_last;  // the window's last scheduled word before the commit
  bool reduced;
  std::vector<double> starts;  // of the new words, after t0 = 10
};

TEST(WordReveal, NewWordsStartOneAfterAnotherWithAStaggerThatShortensWithTheQueue) {
  const double s12 = 0.01275;  // twelve words queued: half way from 20 ms to 5.5 ms
  std::vector<double> twelve, thirty;
  for (int i = 0; i < 12; ++i) twelve.push_back(10.0 + i * s12);
  for (int i = 0; i < 30; ++i) thirty.push_back(10.0 + i * 0.0055);
  const std::vector<RevealCase> cases{
      {"one word, nothing queued, starts at once", "hello", "hello there", 0, false, {10.0}},
      {"twelve words", "", words(12), 0, false, twelve},
      {"thirty words: the shortest stagger", "", words(30), 0, false, thirty},
      {"reduced motion: all at once", "", words(3), 0, true, {10.0, 10.0, 10.0}},
      // One new word and nine words' worth of the window's queue (0.05 / 0.0055):
      // 20 ms less 10/24 of 14.5 ms.
      {"after the window's queue, one stagger later", "", "one", 10.05, false, {10.05 + 0.013958333333333333}},
      {"a window queue too far ahead is not joined", "", "one", 10.5, false, {10.0}},
  };
  for (const RevealCase& c : cases) {
    WordSchedules schedules;
    double last = 0;
    reveal_words(schedules, last, 1, {.text = c.before, .duration = 0.2f, .t0 = 9.0});
    schedules.at(1).words.clear();
    last = c.window_last;
    reveal_words(schedules, last, 1, {.text = c.after, .duration = 0.2f, .reduced_motion = c.reduced, .t0 = 10.0});
    const WordSchedule& s = schedules.at(1);
    ASSERT_EQ(s.words.size(), c.starts.size()) << c.name;
    for (std::size_t i = 0; i < s.words.size(); ++i) EXPECT_NEAR(s.words[i].second, c.starts[i], 1e-9) << c.name << i;
    EXPECT_EQ(s.seen, c.after.size()) << c.name;
    EXPECT_FLOAT_EQ(s.duration, c.reduced ? 0.15f : 0.2f) << c.name;
  }
}

TEST(WordReveal, QuietShrinkingOrExistingTextSchedulesNothing) {
  WordSchedules schedules;
  double last = 0;
  reveal_words(schedules, last, 1, {.text = "already here", .duration = 0.2f, .t0 = 1});
  EXPECT_TRUE(schedules.at(1).words.empty());  // text that was there does not animate
  reveal_words(schedules, last, 1, {.text = "already here and more", .duration = 0.2f, .quiet = true, .t0 = 2});
  EXPECT_TRUE(schedules.at(1).words.empty());
  EXPECT_EQ(schedules.at(1).seen, 21u);
  reveal_words(schedules, last, 1, {.text = "short", .duration = 0.2f, .t0 = 3});
  EXPECT_EQ(schedules.at(1).seen, 5u);
  // A text cut shorter while words of it still wait shows whole at once: none waits.
  reveal_words(schedules, last, 4, {.text = "one", .duration = 0.2f, .t0 = 3});
  reveal_words(schedules, last, 4, {.text = "one two three four five six", .duration = 0.2f, .t0 = 3});
  ASSERT_EQ(schedules.at(4).words.size(), 5u);
  reveal_words(schedules, last, 4, {.text = "replaced", .duration = 0.2f, .t0 = 3.01});
  EXPECT_TRUE(schedules.at(4).words.empty());
  EXPECT_EQ(schedules.at(4).seen, 8u);
  // Entering text is scheduled from its start; offsets are where words begin.
  reveal_words(schedules, last, 2, {.text = "a b  c", .duration = 0.2f, .entering = true, .t0 = 4});
  std::vector<std::uint32_t> offsets;
  for (const auto& [at, start] : schedules.at(2).words) offsets.push_back(at);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 2, 5}));
  // A text replaced by one whose old length falls inside a character.
  reveal_words(schedules, last, 3, {.text = "ab", .duration = 0.2f, .t0 = 5});
  reveal_words(schedules, last, 3, {.text = "a\u00e9 x", .duration = 0.2f, .t0 = 6});
  EXPECT_EQ(schedules.at(3).seen, 5u);
  EXPECT_TRUE(schedules.at(3).words.empty()) << "the replaced text shows whole at once";
}

// Through the apply: an element's text that reveals word by word has the
// words it gains scheduled at the frame's time; a text without the setting,
// or a first commit, schedules nothing.
TEST(WordReveal, TheApplySchedulesTheWordsAnElementGains) {
  runtime::Runtime rt{runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f};
  Retained retained;
  ApplyState state;
  SceneMotion steps;
  const auto list = [](std::string a, std::string b) {
    FlatList out(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
      out[i].id = i + 1;
      out[i].key_path = "app/" + std::to_string(i);
      out[i].frame = {0, 20.0f * static_cast<float>(i), 100, 20};
      if (i > 0) out[i].parent = 0;
    }
    out[1].text = el::Rc<el::TextBody>::make(el::TextBody(std::move(a)));
    out[1].text.make_mut().word_duration = 0.2f;
    out[2].text = el::Rc<el::TextBody>::make(el::TextBody(std::move(b)));
    return out;
  };
  const auto commit = [&](FlatList l) {
    apply(apply_window(rt), retained, state, {.flat = {.list = std::move(l)}}, {}, steps);
  };
  rt.motion_time.time = 4;
  commit(list("hello", "plain"));
  EXPECT_TRUE(steps.word_schedules().at(2).words.empty());
  EXPECT_FALSE(steps.word_schedules().contains(3));
  rt.motion_time.time = 5;
  commit(list("hello big world", "plain grows"));
  const WordSchedule& w = steps.word_schedules().at(2);
  const double stagger = 0.018791666666666667;  // two new words: 20 ms less 2/24 of 14.5 ms
  ASSERT_EQ(w.words.size(), 2u);
  EXPECT_EQ(w.words[0], (std::pair<std::uint32_t, double>{6, 5.0}));
  EXPECT_EQ(w.words[1].first, 10u);
  EXPECT_NEAR(w.words[1].second, 5.0 + stagger, 1e-12);
  EXPECT_EQ(w.seen, 15u);
  EXPECT_FALSE(steps.word_schedules().contains(3));
}

}  // namespace
}  // namespace kelp::commit::apply::motion
