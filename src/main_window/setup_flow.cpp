// The setup flow's operations. The controller's session lives on the
// controller's thread: the window asks for each change and takes the
// session's next snapshot from the facts, so every operation here only
// records what it asked and `sync_setup` settles the panel once the answer
// shows.
#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

std::uint8_t step_byte(SetupStep s) { return static_cast<std::uint8_t>(s); }

}  // namespace

// Step and status must each fit in two bits, or they would run into the next field. Step 2, status
// 1 and a checked microphone give 2 | 4 | 16 = 22.
std::uint8_t pack_progress(const Progress& p) {
  return static_cast<std::uint8_t>(step_byte(p.step) | (static_cast<std::uint8_t>(p.status) << 2) |
                                   (p.microphone_checked ? 1 << 4 : 0) | (p.shortcut_checked ? 1 << 5 : 0) |
                                   (p.dictation_tried ? 1 << 6 : 0));
}

Progress unpack_progress(std::uint8_t packed) {
  // Two bits can hold 3, so the status is capped at 2 before the cast: a packed 12 has status bits
  // 3 and is read as 2. The step needs no cap, as all four of its values are used.
  return Progress{.status = static_cast<SetupStatus>(std::min((packed >> 2) & 3, 2)),
                  .step = static_cast<SetupStep>(packed & 3),
                  .microphone_checked = (packed & (1 << 4)) != 0,
                  .shortcut_checked = (packed & (1 << 5)) != 0,
                  .dictation_tried = (packed & (1 << 6)) != 0};
}

// Adds what the running session has found to the stored progress. Flags are only ever raised, so a
// check passed earlier is kept when this session has not repeated it.
Progress MainWindow::current_progress(SetupStep step) const {
  Progress p = link->store().progress;
  if (setup.snapshot) {
    if (setup.snapshot->mic.state == MicState::SoundFound) p.microphone_checked = true;
    if (setup.snapshot->practice.stage == PracticeStage::Done) p.dictation_tried = true;
  }
  p.step = step;
  return p;
}

SetupDone MainWindow::setup_done_flags() const {
  const Progress& stored = link->store().progress;
  const bool found = setup.snapshot && setup.snapshot->mic.state == MicState::SoundFound;
  const bool worked = setup.snapshot && setup.snapshot->practice.stage == PracticeStage::Done;
  // The account flag follows the live sign-in and is not stored, so signing out clears it while
  // the other steps stay done.
  return SetupDone{.account = status.account == AccountStage::SignedIn,
                   .microphone = stored.microphone_checked || found,
                   .shortcut = stored.shortcut_checked,
                   .try_it = stored.dictation_tried || worked};
}

void MainWindow::open_setup() {
  const StoreFacts& store = link->store();
  if (setup_open || setup.opening || store.loading) return;
  show_page(kPageTranscripts);
  // The page may not have changed; setup is then not started.
  if (page != kPageTranscripts) return;
  // Resuming at the stored step needs a signed-in account and unfinished setup. Otherwise the flow
  // starts at the account step.
  const bool resume = status.account == AccountStage::SignedIn && store.progress.status != SetupStatus::complete;
  const SetupStep start = resume ? store.progress.step : SetupStep::account;
  // The refusal that may come is the first one after this request.
  if (const auto& refused = link->controller().setup_answers.refused) setup.refused_seen = refused->seq;
  // The flow is only marked as opening. `setup_open` turns true in `sync_setup`, once the
  // controller shows a session.
  setup.opening = start;
  link->ask(Ask::BeginSetup, step_byte(start));
}

bool MainWindow::sync_setup() {
  const ControllerFacts& c = link->controller();
  if (setup.opening) {
    // Only a newer number counts: with `refused_seen` at 4, an answer numbered 4 is old news and 5
    // ends the opening with its error.
    if (c.setup_answers.refused && c.setup_answers.refused->seq > setup.refused_seen) {
      setup.refused_seen = c.setup_answers.refused->seq;
      setup.error = c.setup_answers.refused->error;
      setup.opening.reset();
      return true;
    }
    if (!c.setup) return false;
    setup_open = true;
    setup.snapshot = c.setup;
    setup.account_id = c.account_id;
    setup.shortcut_saved = false;
    setup.step = *setup.opening;
    // If the session shows another step than the one asked for, the window keeps its own until a
    // snapshot catches up.
    setup.step_asked = setup.snapshot->step == setup.step ? std::nullopt : setup.opening;
    setup.shortcut_seen = link->store().saved.shortcut;
    setup.opening.reset();
    setup.error.reset();
    setup_done = false;
    refresh_microphones();
    return true;
  }
  if (!setup_open) return false;
  // The session ended on the controller's side, so the panel closes as unfinished.
  if (!c.setup) {
    close_setup(false);
    return true;
  }
  if (const auto& failed = c.setup_answers.shortcut_failed; failed && failed->seq > setup.shortcut_failed_seen) {
    setup.shortcut_failed_seen = failed->seq;
    capture.shortcut_error = ensure_sentence_end(failed->error) + " Choose different keys.";
  }
  bool changed = !setup.snapshot || *setup.snapshot != *c.setup || setup.account_id != c.account_id;
  // Must be worked out before `account_id` is overwritten below, or a change of account would go
  // unseen.
  const bool account_moved = setup.account_id != c.account_id;
  setup.snapshot = c.setup;
  setup.account_id = c.account_id;
  // A step the window asked for wins over snapshots taken before the controller saw the request.
  if (setup.step_asked && c.setup->step == *setup.step_asked) setup.step_asked.reset();
  // After a move from microphone to shortcut, a snapshot still saying microphone does not pull the
  // view back. With nothing asked, the controller leads, as when it moves on by itself after
  // `SetupShortcut`.
  const SetupStep shown = setup.step_asked ? *setup.step_asked : c.setup->step;
  if (shown != setup.step) {
    setup.step = shown;
    setup.shortcut_saved = false;
    setup.shortcut_seen = link->store().saved.shortcut;
    mic_menu_open = false;
    cancel_key_capture();
    changed = true;
  }
  const shortcut::Shortcut& saved = link->store().saved.shortcut;
  if (setup.step == SetupStep::shortcut && setup.shortcut_seen && *setup.shortcut_seen != saved) {
    setup.shortcut_saved = true;
    // Taking the new value as seen lets the next save be noticed as well.
    setup.shortcut_seen = saved;
    changed = true;
  }
  // The later steps need the same signed-in account throughout. Going back passes no progress, so
  // nothing is written to the store.
  if (setup.step != SetupStep::account && (status.account != AccountStage::SignedIn || account_moved)) {
    go_to_setup_step(SetupStep::account, std::nullopt);
    return true;
  }
  return changed;
}

void MainWindow::setup_continue() {
  if (!setup_open) return;
  switch (setup.step) {
    case SetupStep::account:
      if (status.account == AccountStage::SignedIn) go_to_setup_step(SetupStep::microphone, current_progress(SetupStep::microphone));
      return;
    case SetupStep::microphone: go_to_setup_step(SetupStep::shortcut, current_progress(SetupStep::shortcut)); return;
    case SetupStep::shortcut: {
      if (capture.running()) return;
      // The controller applies the shortcut again; on success it moves to
      // TryIt and stores this progress, on failure its answer says why.
      Progress next = current_progress(SetupStep::try_it);
      next.shortcut_checked = true;
      link->ask(Ask::SetupShortcut, pack_progress(next));
      return;
    }
    case SetupStep::try_it: {
      const PracticeStage stage = setup.snapshot ? setup.snapshot->practice.stage : PracticeStage::Waiting;
      // Setup cannot be finished while a practice dictation is still being recorded or written.
      if (stage == PracticeStage::Listening || stage == PracticeStage::Writing) return;
      close_setup(true);
      return;
    }
  }
}

void MainWindow::setup_back() {
  if (!setup_open || setup.step == SetupStep::account) return;
  // Steps are consecutive numbers, so one less is the step before. The account step has none and
  // has already returned.
  const auto previous = static_cast<SetupStep>(step_byte(setup.step) - 1);
  go_to_setup_step(previous, current_progress(previous));
}

void MainWindow::go_to_setup_step(SetupStep target, std::optional<Progress> progress) {
  if (!setup_open) return;
  setup.step = target;
  // Holds the new step against older snapshots until the controller reports it.
  setup.step_asked = target;
  setup.shortcut_saved = false;
  setup.shortcut_seen = link->store().saved.shortcut;
  mic_menu_open = false;
  cancel_key_capture();
  link->ask(Ask::SetSetupStep, step_byte(target));
  if (progress) {
    progress->step = target;
    link->ask(Ask::WriteProgress, pack_progress(*progress));
  }
}

void MainWindow::close_setup(bool finished) {
  if (!setup_open) return;
  // Has to run before the snapshot is reset, because it reads the session's findings from it.
  Progress p = current_progress(setup.step);
  const bool was_complete = link->store().progress.status == SetupStatus::complete;
  setup_open = false;
  setup.snapshot.reset();
  setup.account_id.reset();
  setup.step_asked.reset();
  mic_menu_open = false;
  cancel_key_capture();
  link->ask(Ask::EndSetup);
  // Leaving early stores `later`, unless setup was complete before: running it again and stopping
  // halfway does not undo that.
  p.status = finished || was_complete ? SetupStatus::complete : SetupStatus::later;
  link->ask(Ask::WriteProgress, pack_progress(p));
  setup_done = finished;
}

bool MainWindow::start_mic_check() {
  mic_menu_open = false;
  // The controller reads the chosen microphone from the store it keeps.
  link->ask(Ask::StartMicCheck);
  refresh_microphones();
  return sync_setup();
}

void MainWindow::stop_mic_check() {
  // Outside Listening there is no running check to stop, and a result such as SoundFound is left
  // as it is.
  if (!setup.snapshot || setup.snapshot->mic.state != MicState::Listening) return;
  link->ask(Ask::StopMicCheck);
  sync_setup();
}

void MainWindow::reset_practice() {
  link->ask(Ask::ResetPractice);
  sync_setup();
}

}  // namespace talvo::main_window
