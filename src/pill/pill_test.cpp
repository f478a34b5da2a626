/*
 * Feeds `pill_model` hand-made facts and exact instants, so fades and countdowns are checked
 * without waiting. The `Pill` tests go further out: one lays the view out in a test window and
 * measures the bars, one edits the facts of a `HeldLink` and watches what `update` returns, and
 * one calls the menu's callback directly and reads what the link was asked.
 */
#include "pill/pill.h"

#include "kelp/runtime/paint/testing/window.h"
#include "main_window/look.h"
#include "kelp/window_state/popup_state.h"

#include <gtest/gtest.h>

namespace talvo::pill {
namespace {

using main_window::Auth;
using main_window::NoticeFacts;
using main_window::NoticeKind;
using main_window::Phase;
using namespace std::chrono_literals;

// Serves only as a base for offsets, since the model depends on differences between instants and
// not on the clock's value.
const Instant kT0 = main_window::MonoClock::now();

// Each limit is probed 1 ms before and exactly on it, which pins the comparison as "at least" and
// not "more than".
TEST(PillModel, ASuccessNoticeFadesAtTwoSecondsInfoAndErrorAtThree) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  c.notice = NoticeFacts{"Signed in", kT0, NoticeKind::Success};
  EXPECT_FALSE(pill_model(c, kT0 + 1999ms).notice->faded);
  EXPECT_TRUE(pill_model(c, kT0 + 2000ms).notice->faded);
  EXPECT_TRUE(pill_model(c, kT0).notice->success);
  EXPECT_EQ(pill_model(c, kT0).accent, 0x9FE0BEu);
  for (NoticeKind kind : {NoticeKind::Info, NoticeKind::Error}) {
    // Only the kind changes and the creation time stays, so the longer limit can come from nothing
    // but the kind.
    c.notice->kind = kind;
    EXPECT_FALSE(pill_model(c, kT0 + 2999ms).notice->faded);
    EXPECT_TRUE(pill_model(c, kT0 + 3000ms).notice->faded);
  }
}

TEST(PillModel, NotPastedTextsAndTheCopyAction) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  c.phase = Phase::NotPasted;
  c.not_pasted = "no window had the focus";
  PillModel m = pill_model(c, kT0);
  EXPECT_EQ(m.notice->text, "Not pasted: no window had the focus. Click Copy.");
  EXPECT_EQ(m.action, PillAction::Copy);
  EXPECT_EQ(m.accent, 0xFFB0A8u);
  c.copied = true;
  // A minute is far beyond the limits of 2 and 3 s for other notices, which shows that this one
  // does not fade with age.
  m = pill_model(c, kT0 + 60s);
  EXPECT_EQ(m.notice->text, "Transcript copied. Paste it manually.");
  EXPECT_FALSE(m.notice->faded);
  EXPECT_EQ(m.action, PillAction::Copy);
  EXPECT_EQ(m.accent, 0x9FE0BEu);
  EXPECT_TRUE(m.expanded);
}

TEST(PillModel, SigningInReplacesTheNoticeAndOffersCancel) {
  ControllerFacts c;
  c.auth = Auth::SigningIn;
  // A notice is present on purpose: the sign-in text has to win over it.
  c.notice = NoticeFacts{"Signed out.", kT0, NoticeKind::Info};
  const PillModel m = pill_model(c, kT0);
  EXPECT_EQ(m.notice->text, "Continue in your browser to sign in.");
  EXPECT_EQ(m.action, PillAction::Cancel);
}

TEST(PillModel, AFailureFadesOnlyWithoutAKeptJob) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  c.phase = Phase::Failed;
  c.failure = "The service did not answer.";
  c.failed_at = kT0;
  EXPECT_TRUE(pill_model(c, kT0 + 3s).notice->faded);
  EXPECT_FALSE(pill_model(c, kT0 + 3s).action);
  // At 30 s the limit of 3 s is long past, so only the kept job can be holding the notice in view.
  c.job_kept = true;
  const PillModel m = pill_model(c, kT0 + 30s);
  EXPECT_FALSE(m.notice->faded);
  EXPECT_EQ(m.action, PillAction::Retry);
  EXPECT_TRUE(m.cancellable);
}

TEST(PillModel, BarsFollowTheLevelWhileRecording) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  c.phase = Phase::Recording;
  PillModel m = pill_model(c, kT0);
  // With no level the wave term is multiplied by 0, so the bars are exactly 4 and comparing floats
  // for equality is sound.
  for (float b : m.bars) EXPECT_EQ(b, 4.0f);
  EXPECT_TRUE(m.recording);
  EXPECT_TRUE(m.expanded);
  c.stream_open = true;
  c.level = 1;
  m = pill_model(c, kT0);
  // At full level the formula runs from 12 to 27. The upper bound is thus the true maximum, while
  // 4 is the floor for any level.
  for (float b : m.bars) {
    EXPECT_GE(b, 4.0f);
    EXPECT_LE(b, 27.0f);
  }
  c.phase = Phase::Idle;
  // The stream is still open at full level here, so the resting shape shows that the phase alone
  // decides whether the bars move.
  EXPECT_EQ(pill_model(c, kT0).bars, (std::array<float, 7>{5, 9, 13, 17, 13, 9, 5}));
  EXPECT_FALSE(pill_model(c, kT0).expanded);
}

TEST(PillModel, SuggestionCountsDownOverTenSeconds) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  c.suggestion = main_window::SuggestionFacts{"kelb", "kelp", kT0};
  // Half of the ten seconds are gone: 1 - 5 / 10 = 0.5.
  PillModel m = pill_model(c, kT0 + 5s);
  ASSERT_TRUE(m.suggestion);
  EXPECT_FLOAT_EQ(m.suggestion->remaining, 0.5f);
  EXPECT_FALSE(m.suggestion->stale);
  EXPECT_TRUE(pill_model(c, kT0 + 10s).suggestion->stale);
  // The suggestion is of age 0 in the next check, so its absence can only be due to the notice.
  c.notice = NoticeFacts{"x", kT0, NoticeKind::Info};
  EXPECT_FALSE(pill_model(c, kT0).suggestion) << "not while any bubble text shows";
}

// While recording, the capsule shows one bar per level: 3 points wide and as
// tall as its level, 3 points apart, centred on one line, rounded, in the accent.
TEST(Pill, TheWaveShowsOneRoundedBarPerLevel) {
  // Static, so that the view lambda can name it without a capture.
  static PillModel shown{.expanded = true, .recording = true};
  shown.bars = {4, 8, 12, 18, 12, 8, 4};
  kelp::runtime::paint::testing::Window w{[](kelp::el::StateRef) { return pill_view(shown); }};
  w.frame(1.0 / 60);
  const std::uint32_t wave = w.index("wave");
  std::vector<const kelp::commit::FlatNode*> bars;
  // The bars are found by their parent's index. The pointers lead into `w.rt.nodes`, so they are
  // used before another frame is run.
  for (const kelp::commit::FlatNode& n : w.rt.nodes) {
    if (n.parent == wave) bars.push_back(&n);
  }
  ASSERT_EQ(bars.size(), shown.bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const kelp::commit::FlatNode& bar = *bars[i];
    EXPECT_EQ(bar.width(), 3.0f) << i;
    EXPECT_EQ(bar.height(), shown.bars[i]) << i;
    // The sum of top and bottom is twice the centre, so equal sums mean one common centre line for
    // bars of different heights.
    EXPECT_EQ(bar.rect.y0 + bar.rect.y1, bars[0]->rect.y0 + bars[0]->rect.y1) << i;
    if (i > 0) {
      EXPECT_EQ(bar.rect.x0 - bars[i - 1]->rect.x1, 3.0f) << i;
    }
    ASSERT_TRUE(bar.props) << i;
    EXPECT_EQ(bar.props->background, main_window::srgb(shown.accent)) << i;
    // Half the bar's width of 3, which makes its ends fully round.
    EXPECT_EQ(bar.props->radii[0], 1.5f) << i;
  }
}

TEST(Pill, UpdateAnswersWhetherTheModelChanged) {
  auto link = std::make_shared<main_window::HeldLink>();
  link->facts.auth = Auth::SignedIn;
  Pill pill(link);
  // The constructor has already derived a model from the same facts, so the first update finds
  // nothing new although its instant differs.
  EXPECT_FALSE(pill.update(kT0));
  link->facts.phase = Phase::Writing;
  EXPECT_TRUE(pill.update(kT0));
  EXPECT_TRUE(pill.model.busy);
  EXPECT_FALSE(pill.update(kT0));
}

TEST(Pill, ItsContextMenuOffersQuitAtThePointer) {
  kelp::runtime::Tx tx;
  open_pill_menu({12, 7}, tx);
  ASSERT_EQ(tx.menus.size(), 1u);
  // A cast to a reference throws if the request is of another type, so the test fails there and
  // does not go on with a null pointer.
  auto& request = dynamic_cast<kelp::window_state::PopupRequest&>(*tx.menus[0]);
  ASSERT_EQ(request.menu.items.size(), 1u);
  const auto& item = std::get<kelp::window_state::MenuItem>(request.menu.items[0]);
  EXPECT_EQ(item.id, "quit");
  EXPECT_EQ(item.title, "Quit");
  const auto& anchor = std::get<kelp::window_state::PointAnchor>(request.anchor);
  EXPECT_EQ(anchor.x, 12);
  EXPECT_EQ(anchor.y, 7);
  // Choosing it asks the controller to quit; cancelling asks nothing.
  auto link = std::make_shared<main_window::HeldLink>();
  Pill pill(link);
  const kelp::el::HandlerStates states{kelp::el::StateRef::of(pill), std::nullopt};
  kelp::runtime::Tx after;
  // Cancelling goes first, while `asked` is still empty, so the single entry counted later must
  // come from "quit".
  request.callback(states, std::nullopt, after);
  EXPECT_TRUE(link->asked.empty());
  request.callback(states, "quit", after);
  ASSERT_EQ(link->asked.size(), 1u);
  EXPECT_EQ(link->asked[0].first, main_window::Ask::Quit);
}

}  // namespace
}  // namespace talvo::pill
