/*
 * Reduces the controller's facts to what the window draws: a busy flag, at most one message, and
 * an account stage. The phase decides the message and the sign-in state the stage, with a running
 * sign-out taking precedence.
 */
#include "main_window/window_status.h"

namespace talvo::main_window {

bool ControllerFacts::busy() const {
  if (phase == Phase::Recording || phase == Phase::Writing) return true;
  // An unpasted transcript that is not on the clipboard keeps the window busy; copying it ends
  // that.
  if (phase == Phase::NotPasted && !copied) return true;
  return job_kept || pastes_queued > 0;
}

WindowStatus window_status(const ControllerFacts& c) {
  WindowStatus s;
  s.update_version = c.update_ready;
  s.busy = c.busy();
  switch (c.phase) {
    case Phase::Idle:
      // Leaves the switch early, so neither an error notice nor the client message shows during a
      // sign-out.
      if (c.signing_out) break;
      if (c.client_ready) {
        if (c.notice && c.notice->kind == NoticeKind::Error) s.message = StatusMessage{StatusMessage::Kind::Plain, c.notice->message};
      } else if (!c.client_starting) {
        s.message = StatusMessage{StatusMessage::Kind::Plain, "Talvo could not prepare dictation. Press the shortcut to try again."};
      }
      break;
    case Phase::Recording:
    case Phase::Writing: break;
    case Phase::Failed: s.message = StatusMessage{StatusMessage::Kind::Plain, c.failure}; break;
    case Phase::NotPasted:
      s.message = StatusMessage{StatusMessage::Kind::NotPasted,
                                c.copied ? "Not pasted. The transcript is on the clipboard. Paste it manually."
                                         : "Not pasted: " + c.not_pasted + ". Click Copy on the dictation bar."};
      break;
  }
  if (c.signing_out) {
    s.account = AccountStage::SigningOut;
  } else {
    switch (c.auth) {
      case Auth::Checking: s.account = AccountStage::Checking; break;
      case Auth::SignedOut: s.account = AccountStage::SignedOut; break;
      case Auth::SigningIn: s.account = AccountStage::SigningIn; break;
      case Auth::SignedIn: s.account = AccountStage::SignedIn; break;
      // The same `Starting` splits in two: once the client is no longer starting, it means the
      // start failed.
      case Auth::Starting: s.account = c.client_starting ? AccountStage::Starting : AccountStage::StartFailed; break;
    }
  }
  return s;
}

}  // namespace talvo::main_window
