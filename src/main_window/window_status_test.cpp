/*
 * Checks `window_status` by changing one fact at a time on the same `ControllerFacts` and
 * comparing the summary before and after, which shows the fact that decides each result.
 */
#include "main_window/window_status.h"

#include <gtest/gtest.h>

namespace talvo::main_window {
namespace {

TEST(WindowStatus, RecordingHidesTheFailureAndIsBusy) {
  ControllerFacts c;
  c.client_ready = true;
  c.auth = Auth::SignedIn;
  c.phase = Phase::Failed;
  c.failure = "No speech";
  EXPECT_EQ(window_status(c).message, (StatusMessage{StatusMessage::Kind::Plain, "No speech"}));
  // The failure text stays set here, so the message disappears because of the phase alone.
  c.phase = Phase::Recording;
  const WindowStatus s = window_status(c);
  EXPECT_FALSE(s.message);
  EXPECT_TRUE(s.busy);
  EXPECT_EQ(s.account, AccountStage::SignedIn);
}

TEST(WindowStatus, OnlyErrorNoticesWhileIdleWithAClient) {
  ControllerFacts c;
  c.client_ready = true;
  c.notice = NoticeFacts{"Signed in", {}, NoticeKind::Success};
  EXPECT_FALSE(window_status(c).message);
  // Only the kind changes and the text stays "Signed in", which shows that the kind decides
  // whether a notice is drawn.
  c.notice->kind = NoticeKind::Error;
  EXPECT_EQ(window_status(c).message->text, "Signed in");
  // The error notice is still set: a client that is starting hides it, and one that is neither
  // ready nor starting replaces it with the general text.
  c.client_ready = false;
  c.client_starting = true;
  EXPECT_FALSE(window_status(c).message);
  c.client_starting = false;
  EXPECT_EQ(window_status(c).message->text, "Talvo could not prepare dictation. Press the shortcut to try again.");
}

TEST(WindowStatus, NotPastedTexts) {
  ControllerFacts c;
  c.phase = Phase::NotPasted;
  c.not_pasted = "no focused field";
  EXPECT_EQ(window_status(c).message->text, "Not pasted: no focused field. Click Copy on the dictation bar.");
  EXPECT_TRUE(window_status(c).busy);
  // Copying changes both results at once, the advice in the text and the busy flag.
  c.copied = true;
  EXPECT_EQ(window_status(c).message->text, "Not pasted. The transcript is on the clipboard. Paste it manually.");
  EXPECT_FALSE(window_status(c).busy);
}

TEST(WindowStatus, SigningOutWins) {
  ControllerFacts c;
  c.auth = Auth::SignedIn;
  // An error notice with a ready client would be drawn if no sign-out were running.
  c.signing_out = true;
  c.notice = NoticeFacts{"x", {}, NoticeKind::Error};
  c.client_ready = true;
  const WindowStatus s = window_status(c);
  EXPECT_EQ(s.account, AccountStage::SigningOut);
  EXPECT_FALSE(s.message);
  c.signing_out = false;
  c.auth = Auth::Starting;
  c.client_starting = true;
  EXPECT_EQ(window_status(c).account, AccountStage::Starting);
  c.client_starting = false;
  EXPECT_EQ(window_status(c).account, AccountStage::StartFailed);
}

}  // namespace
}  // namespace talvo::main_window
