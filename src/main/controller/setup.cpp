// The setup flow's live part (microphone check, shortcut parts, try it) and
// the small settings actions.
#include <algorithm>
#include <cmath>

#include "main/controller/controller.h"
#include "platform/linux_wayland/paste_flags.h"
#include "main/controller/workers.h"

namespace talvo::main::controller {
namespace {

using namespace std::chrono_literals;

// The limit for a check that hears nothing: once this much time has passed since mic_check_started
// with the peak still below kHeardLevel, poll_setup ends the check as Silent.
constexpr auto kSilentAfter = 10s;

// Builds a session at `step` with no check running and no practice done. The new practice_id keeps
// a job left over from an earlier session from matching this one in reset_practice.
SetupSession fresh_session(SetupStep step) {
  SetupSession s;
  s.mic_check = mic_check::Idle{};
  s.practice = practice::None{};
  s.practice_id = new_request_id();
  s.step = step;
  s.mic_check_started = MonoClock::now();
  return s;
}

float clamp_level(float level) { return std::clamp(level, 0.0f, 1.0f); }

// The higher of the peak and the level; a level that is not a number changes nothing.
void raise_peak(SetupSession& s, float level) {
  if (std::isnan(level)) return;
  s.peak = std::max(s.peak, clamp_level(level));
}

void end_mic_check(SetupSession& s) {
  if (!s.mic_stream) return;
  const float last = s.mic_stream->recorder()->level();
  s.mic_stream.reset();
  raise_peak(s, last);
  if (s.peak >= kHeardLevel) s.mic_check = mic_check::Heard{};
  else s.mic_check = mic_check::Silent{};
}

}  // namespace

// A session that already runs is kept as it is: the call succeeds and `step` is ignored. Otherwise
// a busy dictation refuses the start, and going to Idle drops a Failed or NotPasted result of the
// last dictation.
std::expected<void, base::Error> Controller::begin_setup(SetupStep step) {
  if (setup) return {};
  if (dictation_busy()) return std::unexpected(base::Error("Finish the current dictation before setup."));
  setup = fresh_session(step);
  phase = phase::Idle{};
  return {};
}

// Moving to the step already shown changes nothing, so a practice result survives a repeated ask.
// A real move stops the dictation and the microphone check and takes a new practice_id, after
// which a job kept from the old step no longer matches in reset_practice.
void Controller::set_setup_step(SetupStep step) {
  if (!setup || setup->step == step) return;
  cancel_dictation();
  end_mic_check(*setup);
  setup->practice_id = new_request_id();
  setup->step = step;
  setup->practice = practice::None{};
  setup->practiced_with_shortcut = false;
}

// Runs only at the microphone step. The old stream is closed before the new one is opened, so the
// two never hold the device together, and the peak and start time begin again. When opening fails,
// mic_stream stays empty and poll_setup therefore leaves the Failed text alone.
void Controller::start_mic_check(std::optional<audio::InputDevice> device) {
  if (!setup || setup->step != SetupStep::microphone) return;
  setup->mic_stream.reset();
  setup->peak = 0;
  setup->mic_check_started = MonoClock::now();
  auto opened = audio::open_microphone(device);
  if (!opened) {
    setup->mic_check = mic_check::Failed{opened.error().full()};
    return;
  }
  setup->mic_stream = std::move(*opened);
  setup->mic_check = mic_check::Listening{0};
}

void Controller::stop_mic_check() {
  if (setup) end_mic_check(*setup);
}

// Skips the write while the settings load and when the progress is already the saved one.
void Controller::write_progress(const history::Progress& progress) {
  if (store->loading() || store->setup() == progress) return;
  store->update_settings([&](history::Saved& saved) { saved.setup = progress; });
}

void Controller::apply_setup_ask(main_window::Ask what, std::uint8_t value) {
  using main_window::Ask;
  // A byte above 3 counts as 3, so 7 names the same step as 3. SetupShortcut and WriteProgress
  // ignore this reading and unpack the same byte as a whole Progress.
  const auto step = static_cast<SetupStep>(std::min<std::uint8_t>(value, 3));
  switch (what) {
    case Ask::BeginSetup:
      if (auto begun = begin_setup(step); !begun) {
        // The rising number tells two refusals with the same text apart.
        setup_answers.refused = main_window::SetupAnswer{++setup_answer_seq, begun.error().full()};
      }
      break;
    case Ask::SetSetupStep: set_setup_step(step); break;
    case Ask::EndSetup: end_setup(); break;
    case Ask::StartMicCheck: start_mic_check(store->microphone()); break;
    case Ask::StopMicCheck: stop_mic_check(); break;
    case Ask::ResetPractice: reset_practice(); break;
    case Ask::SetupShortcut: {
      if (!setup || key_capture) break;
      // Applies the saved shortcut again before setup moves on. If that fails, both the step and
      // the saved progress stay where they were.
      if (auto applied = set_shortcut(store->shortcut()); !applied) {
        setup_answers.shortcut_failed = main_window::SetupAnswer{++setup_answer_seq, applied.error().full()};
        break;
      }
      const history::Progress next = main_window::unpack_progress(value);
      set_setup_step(next.step);
      write_progress(next);
      break;
    }
    case Ask::WriteProgress: write_progress(main_window::unpack_progress(value)); break;
    default: break;
  }
}

// Brings the session up to date on each poll: first the microphone check, then the shortcut's
// parts.
void Controller::poll_setup() {
  if (!setup) return;
  SetupSession& s = *setup;
  if (s.mic_stream) {
    if (auto failure = s.mic_stream->recorder()->check_running()) {
      s.mic_stream.reset();
      s.mic_check = mic_check::Failed{*failure};
    } else {
      const float level = s.mic_stream->recorder()->level();
      raise_peak(s, level);
      // The check goes on only while both hold. A peak of 0.05 after 4 s keeps Listening; a peak
      // of 0.12 ends it at once as Heard; 0.05 after 10 s ends it as Silent.
      if (s.peak < kHeardLevel && MonoClock::now() - s.mic_check_started < kSilentAfter) {
        const float shown = std::isnan(level) ? 0.0f : clamp_level(level);
        const auto* listening = std::get_if<mic_check::Listening>(&s.mic_check);
        if (listening == nullptr || listening->level != shown) s.mic_check = mic_check::Listening{shown};
      } else {
        end_mic_check(s);
      }
    }
  }

  // Rebuilt on every poll, one entry for each part the saved shortcut has: Control, Alt and a key
  // give three entries. The list stays empty before the shortcut step and while a new shortcut is
  // being captured.
  s.shortcut_parts.clear();
  if (!key_capture && s.step >= SetupStep::shortcut) {
    const shortcut::Shortcut& saved = store->shortcut();
    for (bool part : {saved.control, saved.alt, saved.shift, saved.platform, saved.key.has_value()}) {
      if (part) s.shortcut_parts.push_back(false);
    }
  }
}

// Ignored outside the try-it step. Once a recording has set practiced_with_shortcut, later states
// leave it set; a change of step or a new session clears it.
void Controller::set_practice_state(PracticeState state) {
  if (!setup_at_try_it()) return;
  if (std::holds_alternative<practice::Recording>(state) && started_in_app == false) {
    setup->practiced_with_shortcut = true;
  }
  setup->practice = std::move(state);
}

// Sends a kept job of this practice again instead of clearing it. The ids must match, so a job
// from an earlier step is not sent. With no such job the practice returns to None, unless a
// recording or its writing is still under way.
void Controller::reset_practice() {
  if (!setup_at_try_it()) return;
  if (pending_job && pending_job->practice && pending_job->practice_id == setup->practice_id) {
    // The job is moved out and pending_job emptied before start_upload runs; a reset after the
    // call would wipe a job that it kept.
    RecordingJob job = std::move(*pending_job);
    pending_job.reset();
    start_upload(std::move(job));
    return;
  }
  if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase)) return;
  setup->practice = practice::None{};
  phase = phase::Idle{};
}

// Goes back to the account step with a new session; the microphone check is closed without a
// verdict.
void Controller::restart_setup() {
  if (!setup) return;
  cancel_dictation();
  setup->mic_stream.reset();
  setup = fresh_session(SetupStep::account);
}

void Controller::end_setup() {
  std::optional<SetupSession> session = std::move(setup);
  // A moved-from optional still holds a value, so only this reset makes `setup` read as empty. It
  // comes before cancel_dictation, which then runs with no setup active.
  setup.reset();
  if (session) {
    session->mic_stream.reset();
    cancel_dictation();
  }
  // Done even when no session was open: capture is switched off first, then the key events still
  // queued are thrown away.
  hotkey_listener.capturing().store(false);
  key_capture = false;
  while (hotkey_events.try_recv()) {
  }
}

std::optional<SetupSnapshot> Controller::setup_snapshot() const {
  if (!setup) return std::nullopt;
  SetupSnapshot snap{setup->shortcut_parts, setup->mic_check,           setup->practice,
                     setup->practice_id,    setup->practiced_with_shortcut, setup->step};
  // The stored practice state is not updated with the sound, so the live level is put into the
  // copy here. It is 0 without a microphone or when the level is not a number.
  if (auto* recording = std::get_if<practice::Recording>(&snap.practice)) {
    const float level = microphone ? microphone->recorder()->level() : 0.0f;
    recording->level = std::isnan(level) ? 0.0f : clamp_level(level);
  }
  return snap;
}

// Checks first and saves last: a shortcut that is invalid or cannot be bound returns its error
// before applied_shortcut and the store are touched. Success also ends key capture and drops the
// queued key events.
std::expected<void, base::Error> Controller::set_shortcut(shortcut::Shortcut shortcut) {
  if (store->loading()) return std::unexpected(base::Error("Settings are still loading."));
  if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase)) {
    return std::unexpected(base::Error("Wait for dictation to finish."));
  }
  if (auto valid = shortcut.validate(); !valid) return valid;
  if (auto rebound = shortcut::rebind_push_to_talk(hotkey_listener, shortcut); !rebound) return rebound;
  applied_shortcut = shortcut;
  store->set_shortcut(shortcut);
  hotkey_listener.capturing().store(false);
  key_capture = false;
  while (hotkey_events.try_recv()) {
  }
  return {};
}

void Controller::add_spelling() {
  if (!suggestion) return;
  // Copied first, because the reset destroys the suggestion that holds the text. The suggestion
  // goes away even when there is no account link and only the notice follows.
  const std::string spelling = suggestion->corrected;
  suggestion.reset();
  auto link = store->account_service();
  if (!link) {
    set_notice("Sign in to add spellings.", NoticeKind::Error);
    return;
  }
  set_notice("Adding " + spelling + " to Spellings...", NoticeKind::Info);
  start_spelling_worker(workers, std::move(*link), spelling, app);
}

void Controller::dismiss_suggestion() {
  if (!suggestion) return;
  const std::string corrected = suggestion->corrected;
  suggestion.reset();
  store->dismiss_correction(corrected);
}

// Starts correction watching afresh. Pastes still in the queue are dropped, but their latency
// samples are submitted first. Both ends of the new watch replace the old ones together, and the
// new event channel needs its own waker before its events can wake the controller.
void Controller::reset_correction_watch() {
  platform::paste_generation().fetch_add(1);
  while (!paste_queue.empty()) {
    paste::PasteJob job = std::move(paste_queue.front());
    paste_queue.pop_front();
    if (job.sample) latency.submit(std::move(job.sample->sample), job.account);
  }
  corrections::CorrectionWatch watch = corrections::start_correction_watch();
  correction_watch = std::move(watch.requests);
  corrections = std::move(watch.events);
  corrections.on_send(waker());
  suggestions.clear();
  suggestion.reset();
}

}  // namespace talvo::main::controller
