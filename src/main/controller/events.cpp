// What reaches the controller from outside a poll's own steps: the hotkey
// events, the messages posted through the application handle, the account
// scope that follows the sign-in, and the requests to show the window or quit.
#include <algorithm>

#include "latency/account_scope.h"
#include "main/controller/controller.h"
#include "main/controller/window_facts.h"
#include "transcription/api_client.h"

namespace talvo::main::controller {

// The message comes back through apply_message, which raises main_window_requests, so two requests
// in one turn count as two.
void Controller::show_main_window() {
  post(app, app_message::ShowMainWindow{});
}

// The dictation is cancelled first, so the microphone is closed and the recording flag cleared
// before the application is asked to end. A sign-in still under way is cancelled too and its state
// set back to SignedOut.
void Controller::quit() {
  cancel_dictation();
  if (sign_in_cancel) sign_in_cancel->cancel();
  if (auth == AuthState::SigningIn) auth = AuthState::SignedOut;
  app.request_quit();
}

// The account id is passed on only in the SignedIn state; in Starting, both the scope and the
// account service get no account, even if account_id is set. poll calls this after a turn that
// changed something.
void Controller::apply_scope() {
  const bool signed_in = auth == AuthState::SignedIn;
  store->set_scope(latency::account_scope(signed_in ? account_id : std::nullopt));
  if (client) store->set_account_service(client, signed_in ? account_id : std::nullopt);
}

// Every frame: a target the full queue refused is offered again at the next one.
void Controller::tell_latency_target() {
  latency.poll(store->scope(), client, auth == AuthState::SignedIn ? account_id : std::nullopt);
}

void Controller::handle_hotkey(shortcut::HotkeyEvent event) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shortcut::Pressed>) {
          press(e.target, false);
        } else if constexpr (std::is_same_v<E, shortcut::PasteLast>) {
          // Pasting again is refused while a dictation is under way, kept for a retry or waiting
          // in the paste queue. The Starting state is let through, as it is for a press.
          const bool ignored = key_capture || setup || signing_out || auth == AuthState::Checking ||
                               auth == AuthState::SignedOut || auth == AuthState::SigningIn ||
                               std::holds_alternative<phase::Recording>(phase) ||
                               std::holds_alternative<phase::Writing>(phase) || pending_job || !paste_queue.empty() ||
                               !last_transcript;
          if (ignored) return;
          // The job carries no latency sample, since no new request was made. Setting the phase to
          // Idle clears an earlier failure or not-pasted display.
          paste_queue.push_back(paste::PasteJob{std::nullopt, *last_transcript, account_id, std::nullopt, e.target});
          phase = phase::Idle{};
        } else if constexpr (std::is_same_v<E, shortcut::Released>) {
          finish_recording(e.at);
        } else if constexpr (std::is_same_v<E, shortcut::Cancelled>) {
          // With nothing recorded, uploading or kept, the event is ignored, so a failure display
          // runs out by itself.
          if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase) ||
              pending_job) {
            cancel_dictation();
          }
        } else {
          // cancel_dictation sets the phase to Idle and the practice to None, so it has to run
          // before the failure is set, or it would wipe it.
          cancel_dictation();
          set_practice(practice::Failed{e.text});
          fail(e.text);
        }
      },
      event);
}

void Controller::apply_message(ControllerMessage message) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, app_message::ShowNotice>) {
          show_notice(std::move(m.notice));
        } else if constexpr (std::is_same_v<M, app_message::Suggestions>) {
          // Pairs found for an account that has since changed are dropped, as are those that
          // arrive after learning was turned off.
          if (m.account != account_id || !store->learn_corrections()) return;
          for (auto& pair : m.pairs) {
            // The queue is searched again for each pair, so a pair that occurs twice in one
            // message is queued once.
            const bool queued = std::find(suggestions.begin(), suggestions.end(), pair) != suggestions.end();
            if (!queued && suggestion != pair) suggestions.push_back(std::move(pair));
          }
        } else if constexpr (std::is_same_v<M, app_message::WindowAsk>) {
          apply_ask(*this, m.what, m.value);
        } else if constexpr (std::is_same_v<M, app_message::PageAsk>) {
          apply_page_request(*this, std::move(m.what));
        } else if constexpr (std::is_same_v<M, app_message::ShowMainWindow>) {
          ++main_window_requests;
        }
        // A poll request changes nothing itself: the turn that runs it polls.
      },
      message);
}

}  // namespace talvo::main::controller
