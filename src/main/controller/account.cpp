// The sign-in state: the service client, the stored sign-in, browser sign-in
// and sign-out, and the pill's buttons.
#include <atomic>
#include <chrono>

#include "auth/auth_error.h"
#include "main/controller/controller.h"
#include "main/controller/workers.h"
#include "platform/linux_clipboard/copy_fallback.h"
#include "recordings/recordings.h"
#include "transcription/api_client.h"

namespace talvo::main::controller {
namespace {

// Moves the controller through its sign-in states. Requests from the interface change state on the
// UI thread and start a worker, which gets account_sender to report on; its answer comes back as
// an AccountEvent that handle_account applies. Answers can arrive late, so handle_account checks
// each sign-in answer against the current state and attempt number before using it. Attempt
// numbers come from one process-wide counter, so two attempts do not share a number.
std::atomic<std::uint64_t>& sign_in_attempts() {
  static std::atomic<std::uint64_t> counter{0};
  return counter;
}

}  // namespace

void Controller::handle_account(AccountEvent event) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, account_event::ClientReady>) {
          client_starting = false;
          if (!e.client) {
            fail(e.client.error().message());
            return;
          }
          auth = AuthState::Checking;
          client = std::move(*e.client);
          start_stored_account_worker(account_sender, client->auth());
        } else if constexpr (std::is_same_v<E, account_event::StoredAccount>) {
          if (auth != AuthState::Checking) return;
          if (!e.account) {
            auth = AuthState::SignedOut;
            show_notice(Notice::from_auth_error(e.account.error()));
          } else if (!*e.account) {
            // The read worked but found no stored sign-in: an ordinary signed-out start, so no
            // notice, unlike the error above.
            auth = AuthState::SignedOut;
          } else {
            auth = AuthState::SignedIn;
            account_id = std::move(**e.account);
          }
        } else if constexpr (std::is_same_v<E, account_event::SignInFinished>) {
          // With attempt 7 current, an answer numbered 6 stops here. So does one arriving after
          // sign_out_locally has emptied the flag.
          if (!sign_in_cancel || e.attempt != sign_in_attempt) return;  // a replaced or cancelled attempt
          sign_in_cancel.reset();
          if (!e.account) {
            const auto* err = e.account.error().template find<auth::AuthError>();
            auth = AuthState::SignedOut;
            // An error that is not an AuthError leaves err null and is still shown; only the
            // user's own cancellation stays silent.
            if (err == nullptr || err->kind() != auth::AuthError::Kind::Cancelled) {
              show_notice(Notice::from_auth_error(e.account.error()));
            }
            return;
          }
          const std::string& id = *e.account;
          // These comparisons need the previous account_id, so it is overwritten only after them.
          // An empty account_id also differs from id, so signing in from signed out restarts setup
          // too.
          if (account_id != id) restart_setup();
          if (pending_job && pending_job->account && *pending_job->account != id) pending_job.reset();
          if (account_id && *account_id != id) {
            last_transcript.reset();
            if (std::holds_alternative<phase::NotPasted>(phase)) phase = phase::Idle{};
          }
          auth = AuthState::SignedIn;
          account_id = id;
          set_notice("Signed in", NoticeKind::Success);
        } else if constexpr (std::is_same_v<E, account_event::SignedOutLocally>) {
          // Cleared before the result is checked, so that a failed sign-out can be tried again;
          // the account then stays signed in.
          signing_out = false;
          if (!e.result) {
            show_notice(Notice::from_error(e.result.error(), NoticeKind::Error));
            return;
          }
          sign_out_locally();
        } else {
          // If a new sign-in has begun meanwhile, a failed server logout is no longer worth a
          // notice.
          if (!e.result && auth == AuthState::SignedOut) {
            set_notice("Signed out on this device. The server did not confirm it.", NoticeKind::Error);
          }
        }
      },
      event);
}

void Controller::settle() {
  // However long a loaded machine takes: a scene that stopped waiting would
  // show "Checking…" or an empty history by chance, and change under the run
  // when the answer came. Each of these ends on its own: the storage thread
  // answers the load, and the workers send their result, a failure included.
  while (store->loading()) store->settle();
  // A successful ClientReady clears client_starting but sets Checking, so the loop goes on to wait
  // for StoredAccount. A failed one ends it.
  while (client_starting || auth == AuthState::Checking) {
    std::optional<AccountEvent> event = account_events.recv();
    if (!event) break;
    handle_account(std::move(*event));
  }
  apply_scope();
}

void Controller::sign_out_locally() {
  restart_setup();
  if (sign_in_cancel) {
    sign_in_cancel->cancel();
    sign_in_cancel.reset();
  }
  if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase) ||
      std::holds_alternative<phase::NotPasted>(phase)) {
    cancel_dictation();
  }
  auth = AuthState::SignedOut;
  account_id.reset();
  reset_correction_watch();
  pending_job.reset();
  recordings::clear_recordings();
  recording_account.reset();
  awaiting_result = false;
  last_transcript.reset();
  set_notice("Signed out.", NoticeKind::Info);
}

void Controller::begin_sign_in() {
  if (!client) return;
  if (auth != AuthState::SignedOut || signing_out) return;
  sign_in_attempt = ++sign_in_attempts();
  sign_in_cancel = auth::CancelFlag();
  auth = AuthState::SigningIn;
  notice.reset();
  start_sign_in_worker(account_sender, client->auth(), *sign_in_cancel, sign_in_attempt);
}

// The account stays in place until SignedOutLocally arrives; until then signing_out blocks a
// second sign-out and a new sign-in.
void Controller::sign_out() {
  if (!client || signing_out) return;
  signing_out = true;
  cancel_dictation();
  reset_correction_watch();
  last_transcript.reset();
  start_sign_out_worker(account_sender, client->auth());
}

void Controller::pill_action(PillAction action) {
  switch (action) {
    case PillAction::Cancel:
      // The flag is raised but kept, so the worker's Cancelled answer still matches and is cleared
      // away quietly in handle_account.
      if (sign_in_cancel) sign_in_cancel->cancel();
      if (auth == AuthState::SigningIn) auth = AuthState::SignedOut;
      return;
    case PillAction::SignIn: begin_sign_in(); return;
    case PillAction::Retry:
      if (pending_job) {
        RecordingJob job = std::move(*pending_job);
        // A moved-from optional still holds a value; without the reset, dictation_busy would keep
        // seeing a kept job.
        pending_job.reset();
        start_upload(std::move(job));
      }
      return;
    case PillAction::Copy: {
      if (!last_transcript) return;
      const bool copied = platform::copy_with_wl_copy(*last_transcript).has_value();
      // A failed copy leaves copied false, and dictation_busy keeps counting the unpasted text as
      // unfinished.
      if (auto* np = std::get_if<phase::NotPasted>(&phase)) np->copied = copied;
      return;
    }
  }
}

}  // namespace talvo::main::controller
