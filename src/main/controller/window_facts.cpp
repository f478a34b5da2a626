/*
 * Turns the state of the controller and the local store into plain facts for the windows, and
 * carries out what the windows ask in return. controller_facts and store_facts build their result
 * from scratch on each call, with small helpers that flatten the phase, microphone and practice
 * variants. WindowHub compares the controller's facts with the last ones to decide whether to wake
 * the windows, so a value that changes without need costs a redraw. In the other direction
 * apply_ask checks an ask against the present state where that matters, then calls the controller
 * or passes setup and billing asks on.
 */
#include "main/controller/window_facts.h"

#include <cstdio>
#include <variant>

#include "main/controller/controller.h"
#include "paste/paste_target.h"
#include "updates/updates.h"

namespace talvo::main::controller {

namespace mw = main_window;

namespace {

// The switch names each state; the last return is reached only by a value outside the enum.
mw::Auth auth_of(AuthState a) {
  switch (a) {
    case AuthState::Starting: return mw::Auth::Starting;
    case AuthState::Checking: return mw::Auth::Checking;
    case AuthState::SignedOut: return mw::Auth::SignedOut;
    case AuthState::SigningIn: return mw::Auth::SigningIn;
    case AuthState::SignedIn: return mw::Auth::SignedIn;
  }
  return mw::Auth::Starting;
}

// Writes only the fields that belong to the current phase, so `f` must be newly made: an old
// failure text would otherwise stay beside an Idle phase.
void phase_facts(const DictationPhase& phase, mw::ControllerFacts& f) {
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, phase::Idle>) f.phase = mw::Phase::Idle;
        if constexpr (std::is_same_v<P, phase::Recording>) f.phase = mw::Phase::Recording;
        if constexpr (std::is_same_v<P, phase::Writing>) f.phase = mw::Phase::Writing;
        if constexpr (std::is_same_v<P, phase::Failed>) {
          f.phase = mw::Phase::Failed;
          f.failure = p.message;
          f.failed_at = p.since;
        }
        if constexpr (std::is_same_v<P, phase::NotPasted>) {
          f.phase = mw::Phase::NotPasted;
          f.not_pasted = p.reason;
          f.copied = p.copied;
        }
      },
      phase);
}

// Only Listening carries a level and only Failed a text. Idle matches none of the tests and gives
// the default facts.
mw::MicCheckFacts mic_facts(const MicCheck& m) {
  return std::visit(
      [](const auto& c) -> mw::MicCheckFacts {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, mic_check::Listening>) return {mw::MicState::Listening, c.level, {}};
        if constexpr (std::is_same_v<C, mic_check::Heard>) return {mw::MicState::SoundFound, 0, {}};
        if constexpr (std::is_same_v<C, mic_check::Silent>) return {mw::MicState::LevelLow, 0, {}};
        if constexpr (std::is_same_v<C, mic_check::Failed>) return {mw::MicState::Failed, 0, c.text};
        return {};
      },
      m);
}

// The level and the shortcut flag matter only while recording, so the other stages send 0 and
// false. None falls through to the default facts.
mw::PracticeFacts practice_facts(const PracticeState& p) {
  return std::visit(
      [](const auto& c) -> mw::PracticeFacts {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, practice::Recording>) return {mw::PracticeStage::Listening, c.via_shortcut, c.level, {}};
        if constexpr (std::is_same_v<C, practice::Writing>) return {mw::PracticeStage::Writing, false, 0, {}};
        if constexpr (std::is_same_v<C, practice::Done>) return {mw::PracticeStage::Done, false, 0, c.text};
        if constexpr (std::is_same_v<C, practice::Failed>) return {mw::PracticeStage::Failed, false, 0, c.text};
        return {};
      },
      p);
}

// Reads setup through setup_snapshot, not the session itself, because the snapshot fills in the
// live practice level. No setup gives no facts.
std::optional<mw::SetupFacts> setup_facts(const Controller& c) {
  const std::optional<SetupSnapshot> snap = c.setup_snapshot();
  if (!snap) return std::nullopt;
  mw::SetupFacts f;
  for (bool held : snap->shortcut_parts) f.part_flags.push_back(held ? 1 : 0);
  f.mic = mic_facts(snap->mic_check);
  f.practice = practice_facts(snap->practice);
  f.session_id = snap->practice_id;
  f.shortcut_used = snap->practiced_with_shortcut;
  f.step = snap->step;
  return f;
}

}  // namespace

// Copies what the windows need, so they can read it without borrowing the controller. Optional
// parts such as the notice and the suggestion stay empty when the controller has none.
mw::ControllerFacts controller_facts(const Controller& c) {
  mw::ControllerFacts f;
  phase_facts(c.phase, f);
  f.auth = auth_of(c.auth);
  f.signing_out = c.signing_out;
  f.client_ready = c.client != nullptr;
  f.client_starting = c.client_starting;
  if (c.notice) {
    // The cast relies on both NoticeKind enums giving the same numbers to the same kinds: Info 0,
    // Success 1, Error 2. A change to one must be made in the other.
    f.notice = mw::NoticeFacts{c.notice->message, c.notice->created, static_cast<mw::NoticeKind>(c.notice->kind)};
  }
  if (c.suggestion) {
    f.suggestion = mw::SuggestionFacts{c.suggestion->written, c.suggestion->corrected, c.suggestion_shown_at};
  }
  f.update_ready = c.update_ready;
  f.pastes_queued = c.paste_queue.size();
  f.job_kept = c.pending_job.has_value();
  f.stream_open = c.microphone.has_value();
  if (c.microphone) f.level = c.microphone->recorder()->level();
  // The pill's bars ripple with the poll count while recording, and nothing
  // else reads it: counted in other phases it would make every poll a change
  // that wakes the windows to redraw what has not changed.
  f.polls = f.phase == mw::Phase::Recording ? c.polls : 0;
  f.main_window_requests = c.main_window_requests;
  f.answers = c.page_answers;
  // Read once, so both nightly flags come from the same answer. They can differ: one tells the
  // channel that is set, the other the build that is installed.
  const updates::ChannelInfo channel = updates::update_channel_info();
  f.update_nightly = channel.channel == updates::UpdateChannel::nightly;
  f.installed_nightly = channel.installed_is_nightly;
  f.setup = setup_facts(c);
  f.account_id = c.account_id;
  f.setup_answers = c.setup_answers;
  return f;
}

// Copies the store's state for the windows. WindowHub calls it only after the store's revision or
// loading flag has changed, so a change that moves neither does not reach the windows through it.
mw::StoreFacts store_facts(const history::LocalStore& store) {
  mw::StoreFacts f;
  f.revision = store.revision();
  f.saved = store.saved();
  f.scope = store.scope();
  f.theme = static_cast<std::uint8_t>(store.theme());
  f.loading = store.loading();
  f.progress = store.setup();
  switch (store.setup().status) {
    case history::SetupStatus::pending: f.setup_status = "pending"; break;
    case history::SetupStatus::later: f.setup_status = "later"; break;
    case history::SetupStatus::complete: f.setup_status = "complete"; break;
  }
  f.stats = store.account_stats();
  f.billing = store.billing();
  // False only when the update channel is reported as unavailable.
  f.update_channel_set = updates::update_channel_info().channel != updates::UpdateChannel::unavailable;
  f.notice = store.notice();
  f.snippet_service = store.account_service().has_value();
  if (const auto& link = store.account_service()) {
    // Another client or another account is another link.
    char client[32];
    // Names the link by its client's address and its account, such as "0x55d0/a1"; without an
    // account the text ends at the slash. A 64-bit address takes at most 18 characters with its
    // 0x, so the buffer has room.
    std::snprintf(client, sizeof client, "%p", static_cast<const void*>(link->client.get()));
    f.service_identity = std::string(client) + "/" + link->account.value_or("");
  }
  // Without a sync the three snippet fields keep their defaults, which differs from a sync that is
  // present but has not loaded yet.
  if (const auto& sync = store.snippets_sync()) {
    f.snippets_connected = true;
    f.snippets_fetched = sync->loaded;
    f.snippets_notice = sync->message;
  }
  f.snippet_reports = store.snippet_reports();
  return f;
}

// Carries out one ask. A window may have drawn its button from older facts, so several cases test
// the state again and quietly ignore an ask that no longer fits.
void apply_ask(Controller& c, mw::Ask what, std::uint8_t value) {
  switch (what) {
    case mw::Ask::BeginSignIn: c.begin_sign_in(); break;
    case mw::Ask::CancelSignIn:
      // Cancelling the sign-in takes the same path as the pill's Cancel button.
      if (c.auth == AuthState::SigningIn && !c.signing_out) c.pill_action(PillAction::Cancel);
      break;
    case mw::Ask::SignOut:
      if (c.auth == AuthState::SignedIn && !c.signing_out) c.sign_out();
      break;
    case mw::Ask::Restart:
      if (c.update_ready && !c.dictation_busy()) {
        // Set before quit, so the request is already in place when quitting begins.
        c.restart_requested = true;
        c.quit();
      }
      break;
    // One button both starts and stops: a press while recording finishes it, a press while writing
    // is ignored, and in any other phase, Failed and NotPasted included, it starts a new
    // dictation.
    case mw::Ask::PillPress:
      if (std::holds_alternative<phase::Recording>(c.phase)) {
        c.finish_recording(MonoClock::now());
      } else if (!std::holds_alternative<phase::Writing>(c.phase)) {
        c.press(paste::current_paste_target(), true);
      }
      break;
    case mw::Ask::CancelDictation: c.cancel_dictation(); break;
    case mw::Ask::AddSpelling: c.add_spelling(); break;
    case mw::Ask::DismissSuggestion: c.dismiss_suggestion(); break;
    case mw::Ask::PillAction:
      // 1 cancels the sign-in, 2 starts it, 3 retries; any other code copies.
      c.pill_action(value == 1 ? PillAction::Cancel : value == 2 ? PillAction::SignIn : value == 3 ? PillAction::Retry : PillAction::Copy);
      break;
    case mw::Ask::Quit: c.quit(); break;
    case mw::Ask::WindowFocused: c.window_focused = value != 0; break;
    case mw::Ask::SetTheme:
      // The range test comes before the cast, so a byte such as 5 never becomes a theme. Choosing
      // the present theme again writes nothing.
      if (!c.store->loading() && value <= 2 && static_cast<std::uint8_t>(c.store->theme()) != value) {
        c.store->update_settings([value](history::Saved& s) { s.theme = static_cast<history::Theme>(value); });
      }
      break;
    // These asks share one handler in the controller, which reads `value` as a step or as packed
    // progress, depending on the ask.
    case mw::Ask::BeginSetup:
    case mw::Ask::SetSetupStep:
    case mw::Ask::EndSetup:
    case mw::Ask::StartMicCheck:
    case mw::Ask::StopMicCheck:
    case mw::Ask::ResetPractice:
    case mw::Ask::SetupShortcut:
    case mw::Ask::WriteProgress: c.apply_setup_ask(what, value); break;
    case mw::Ask::OpenBilling:
    case mw::Ask::CancelCheckout: apply_billing_ask(*c.store, what, value); break;
  }
}

// Cancelling goes to the store whatever the billing state is. For opening, 0 means the portal and
// every other value the checkout. Asks of other kinds do nothing.
void apply_billing_ask(history::LocalStore& store, mw::Ask what, std::uint8_t value) {
  if (what == mw::Ask::CancelCheckout) {
    store.cancel_checkout();
  } else if (what == mw::Ask::OpenBilling && !std::holds_alternative<history::billing::Opening>(store.billing())) {
    // A second press while the page opens does nothing.
    store.open_billing_page(value == 0 ? history::BillingKind::portal : history::BillingKind::checkout);
  }
}

}  // namespace talvo::main::controller
