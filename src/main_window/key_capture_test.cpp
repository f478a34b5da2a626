// Capturing a new push-to-talk shortcut from the window's key presses,
// releases and modifier changes, over a stand-in controller link.
#include <gtest/gtest.h>

#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

using kelp::el::ModifierChange;
using kelp::el::ModifierKey;
using kelp::el::NamedKey;
using kelp::el::TextKey;

// Builds a link whose records count as loaded, since `begin_key_capture` returns at once while
// they are loading. The stored shortcut is one that the tests can choose again or see named in an
// error.
std::shared_ptr<HeldLink> capture_link() {
  auto link = std::make_shared<HeldLink>();
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.saved.shortcut = shortcut::Shortcut{false, true, false, false, "f5"};  // Alt + F5
  return link;
}

// `held` is what the host's flags report and may differ from `pressed`, so a test can send flags
// from before or after the change.
KeyEvent modifier(ModifierKey key, bool pressed, ModifierSet held) {
  return KeyEvent{.key = ModifierChange{key, pressed}, .shift = held.shift, .alt = held.alt, .ctrl = held.control, .logo = held.super};
}

// Picks the save requests out of all that the window sent, in order, leaving out the ones that
// switch capture on and off.
std::vector<request::SetShortcut> saves(const HeldLink& link) {
  std::vector<request::SetShortcut> out;
  for (const PageRequest& r : link.requests) {
    if (const auto* s = std::get_if<request::SetShortcut>(&r)) out.push_back(*s);
  }
  return out;
}

TEST(KeyCapture, CtrlShiftSpaceIsSavedOnlyAfterTheLastRelease) {
  auto link = capture_link();
  MainWindow w(link);
  Tx tx;
  w.begin_key_capture();
  ASSERT_TRUE(w.capture.running());
  EXPECT_EQ(link->requests.back(), PageRequest(request::KeyCapture{true}));
  const ModifierSet ctrl{.control = true}, ctrl_shift{.control = true, .shift = true};
  // Some hosts report a change with the flags before it, some after: both count.
  EXPECT_TRUE(w.on_key(modifier(ModifierKey::ControlLeft, true, {}), tx));
  EXPECT_TRUE(w.on_key(modifier(ModifierKey::ShiftLeft, true, ctrl_shift), tx));
  // The text key replaces whatever candidate the modifiers alone had made.
  EXPECT_TRUE(w.on_key(KeyEvent{.key = TextKey{" "}, .shift = true, .ctrl = true}, tx));
  EXPECT_EQ(w.capture.stage, KeyCapture::Stage::Candidate);
  EXPECT_EQ(w.capture.candidate, shortcut::Shortcut::default_shortcut());

  // No ordinary key is down after this, but the flags still hold Ctrl and Shift, so nothing is
  // saved yet.
  EXPECT_TRUE(w.capture_key_up(KeyEvent{.key = TextKey{" "}, .shift = true, .ctrl = true}, tx));
  EXPECT_TRUE(w.capture_key_up(modifier(ModifierKey::ShiftLeft, false, ctrl), tx));
  EXPECT_TRUE(saves(*link).empty()) << "saved before every key was up";
  // The flags still report Ctrl as down while the change says released. The change wins,
  // everything counts as up, and the save goes out.
  EXPECT_TRUE(w.capture_key_up(modifier(ModifierKey::ControlLeft, false, ctrl), tx));
  const std::vector<request::SetShortcut> saved = saves(*link);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].shortcut, shortcut::Shortcut::default_shortcut());
  EXPECT_TRUE(w.capture.running()) << "capture waits for the controller's answer";

  // `generation` carries the number of the save being answered, and `seq` numbers the answer
  // itself.
  link->facts.answers.shortcut = PageAnswer{.seq = 7, .generation = saved[0].seq};
  EXPECT_TRUE(w.sync());
  EXPECT_FALSE(w.capture.running());
  EXPECT_FALSE(w.capture.shortcut_error);
}

TEST(KeyCapture, ARefusedSaveKeepsCapturingAndNamesTheShortcutThatStays) {
  auto link = capture_link();
  MainWindow w(link);
  Tx tx;
  w.begin_key_capture();
  w.on_key(KeyEvent{.key = TextKey{"k"}, .ctrl = true}, tx);
  // The release reports no modifiers, so Ctrl counts as up together with "k" and this single event
  // commits the candidate.
  w.capture_key_up(KeyEvent{.key = TextKey{"k"}}, tx);
  ASSERT_EQ(saves(*link).size(), 1u);
  link->facts.answers.shortcut = PageAnswer{.seq = 1, .generation = saves(*link)[0].seq, .error = "Settings are still loading"};
  w.sync();
  EXPECT_TRUE(w.capture.running());
  // The link's message has no full stop, so one is expected before the sentence that names the
  // stored shortcut.
  EXPECT_EQ(w.capture.shortcut_error, "Settings are still loading. Alt + F5 stays active.");
}

TEST(KeyCapture, EscapeCancelsAndTheStoredCombinationEndsWithoutASave) {
  auto link = capture_link();
  MainWindow w(link);
  Tx tx;
  w.begin_key_capture();
  w.on_key(KeyEvent{.key = NamedKey::Escape}, tx);
  EXPECT_FALSE(w.capture.running());
  // Cancelling must tell the controller too, or it would go on treating the capture as running.
  EXPECT_EQ(link->requests.back(), PageRequest(request::KeyCapture{false}));

  w.begin_key_capture();
  // Alt + F5 is the stored shortcut, so the release ends the capture through the cancel path and
  // no save is sent.
  w.on_key(KeyEvent{.key = kelp::el::FunctionKey{5}, .alt = true}, tx);
  w.capture_key_up(KeyEvent{.key = kelp::el::FunctionKey{5}}, tx);
  EXPECT_FALSE(w.capture.running());
  EXPECT_TRUE(saves(*link).empty());
}

TEST(KeyCapture, AKeyPressedBeforeCaptureAndReleasedWithCtrlHeldBecomesTheCandidate) {
  auto link = capture_link();
  MainWindow w(link);
  Tx tx;
  w.begin_key_capture();
  // No press of "j" was seen, and Ctrl is what lets its release count. Ctrl is still down
  // afterwards, so the stage stays at Candidate instead of going on to a save.
  w.capture_key_up(KeyEvent{.key = TextKey{"j"}, .ctrl = true}, tx);
  EXPECT_EQ(w.capture.stage, KeyCapture::Stage::Candidate);
  EXPECT_EQ(w.capture.candidate, (shortcut::Shortcut{true, false, false, false, "j"}));
}

TEST(KeyCapture, NoCaptureDuringADictationOrWhileLoading) {
  auto link = capture_link();
  link->facts.phase = Phase::Recording;
  MainWindow w(link);
  w.begin_key_capture();
  EXPECT_FALSE(w.capture.running());
  // The refusal leaves its reason in the capture state although the capture never started.
  EXPECT_EQ(w.capture.shortcut_error, "Wait for the current dictation to finish before changing the shortcut.");
  // The phase goes back to idle so that loading alone is what blocks the second attempt.
  link->facts.phase = Phase::Idle;
  link->records.loading = true;
  w.begin_key_capture();
  EXPECT_FALSE(w.capture.running());
}

// Covers each way a key gets its name: typed text, the two name tables and the function key
// number. The two bytes of "é" stand for text without a name. The table entries also guard the
// order of the names against the enums.
TEST(KeyCapture, KeyNames) {
  struct Case {
    kelp::el::Key key;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {TextKey{"A"}, "a"},           {TextKey{"\xc3\xa9"}, std::nullopt}, {TextKey{"7"}, "7"},
      {TextKey{" "}, "space"},       {NamedKey::PageUp, "pageup"},        {NamedKey::Escape, "escape"},
      {kelp::el::FunctionKey{5}, "f5"}, {ModifierChange{ModifierKey::ShiftLeft, true}, "shiftleft"},
      {ModifierChange{ModifierKey::Fn, true}, "fn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelp::el::debug_form(c.key));
    EXPECT_EQ(shortcut_key_name(c.key), c.name);
  }
  // The empty name and names that no key event yields here, such as "meta", count as modifiers as
  // well.
  for (const char* m : {"", "fn", "meta", "capslock", "controlright", "superleft"}) EXPECT_TRUE(is_modifier_key_name(m)) << m;
  EXPECT_FALSE(is_modifier_key_name("space"));
  // Empty text still gets its full stop, and an existing "!" is kept without one.
  EXPECT_EQ(ensure_sentence_end(""), ".");
  EXPECT_EQ(ensure_sentence_end("Done!"), "Done!");
}

}  // namespace
}  // namespace talvo::main_window
