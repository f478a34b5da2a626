// A text that shows word by word: the words a commit appends to it fade in, one after
// another, in the window's paint; while one is still fading the paint names "reveal" and
// asks for frames, and once every word has shown it clears the text's marks and rests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/el/el.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

std::string said;

el::El transcript(el::StateRef) {
  return el::El::column().key("app").size(320, 200).padding(20).child(
      el::El::text(said).key("t").color({0, 0, 0, 1}).word_reveal(0.3f));
}

// The alphas of the drawn glyphs, in drawing order.
std::vector<float> glyph_alphas(const Window& w) {
  std::vector<float> out;
  for (const draw::Instance& in : w.of_kind(draw::InstanceKind::Glyph)) out.push_back(in.fill.w);
  return out;
}

std::size_t whole(const std::vector<float>& alphas) {
  return static_cast<std::size_t>(std::ranges::count_if(alphas, [](float a) { return a > 0.999f; }));
}

const commit::apply::motion::WordSchedule& marks(Window& w) {
  auto& motion = dynamic_cast<commit::apply::motion::SceneMotion&>(w.driver.motion());
  return motion.word_schedules().at(w.node("t").id);
}

bool names_reveal(const Window& w) {
  const std::vector<std::string> why = kelp::paint::pass::anim_why_names(w.road.anim_why());
  return std::ranges::find(why, "reveal") != why.end();
}

TEST(WordRevealPaint, AppendedWordsFadeInOneAfterAnotherAndTheirMarksSettle) {
  said = "Hello";
  Window w(transcript);
  w.frame(0.25);
  w.frame(0.25);
  const std::vector<float> first = glyph_alphas(w);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(whole(first), first.size()) << "the first text shows at once";
  EXPECT_TRUE(marks(w).words.empty());

  said = "Hello there friend";
  w.commit_next_frame();
  w.frame(1.0 / 120);
  // Two words appended, each with its start: the first fades in, the second waits.
  ASSERT_EQ(marks(w).words.size(), 2u);
  EXPECT_EQ(marks(w).words[0].first, 6u);
  EXPECT_EQ(marks(w).words[1].first, 12u);
  EXPECT_LT(marks(w).words[0].second, marks(w).words[1].second);
  const std::vector<float> fading = glyph_alphas(w);
  EXPECT_EQ(whole(fading), first.size()) << "only the old word is whole";
  EXPECT_TRUE(names_reveal(w));
  EXPECT_TRUE(w.rt.animating);

  for (int i = 0; i < 120 && w.rt.animating; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(w.rt.animating) << "the paint rests once every word has shown";
  const std::vector<float> shown = glyph_alphas(w);
  EXPECT_GT(shown.size(), fading.size()) << "the waiting word is drawn";
  EXPECT_EQ(whole(shown), shown.size());
  EXPECT_TRUE(marks(w).words.empty()) << "the paint clears the marks of words that have all shown";
  EXPECT_FALSE(names_reveal(w));
}

// A text replaced while some of its words still wait to fade in, by a shorter one or
// by one whose old length falls inside one of its characters, is drawn whole in the
// frame that commits it: no word of it waits.
TEST(WordRevealPaint, AReplacedTextShowsWholeAtOnce) {
  struct Case {
    const char* name;
    std::string replacement;
  };
  const Case cases[] = {{"a shorter text", "replaced"},
                        {"a longer text whose old length falls inside a character", "Hello there friends and all of yo\u00e9 and more"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said = "Hello";
    Window w(transcript);
    w.frame(0.25);
    said = "Hello there friends and all of you";
    w.commit_next_frame();
    w.frame(1.0 / 120);
    ASSERT_GT(marks(w).words.size(), 2u) << "words wait to fade in";
    said = c.replacement;
    w.commit_next_frame();
    w.frame(1.0 / 120);
    const std::vector<float> shown = glyph_alphas(w);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(whole(shown), shown.size());
    EXPECT_TRUE(marks(w).words.empty());
    EXPECT_FALSE(names_reveal(w)) << "no frame is asked for a reveal";
    // Nothing of it appears later: the frames after it draw the same glyphs.
    for (int i = 0; i < 30; ++i) w.frame(1.0 / 60);
    EXPECT_EQ(glyph_alphas(w).size(), shown.size());
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
