/*
 * Moves the controller's answers to the pages: add stamps each with a growing number, and
 * take_answers applies those above the number the window last saw, so an answer that stays in its
 * list takes effect once.
 */
#include "main_window/main_window.h"

namespace talvo::main_window {

void PageAnswers::add(std::vector<PageAnswer>& list, PageAnswer answer) {
  answer.seq = next_seq++;
  list.push_back(std::move(answer));
  // One removal is enough, as each call adds one entry. With a 17th answer the oldest is dropped,
  // whether or not a window has seen it.
  if (list.size() > 16) list.erase(list.begin());
}

namespace {

// Runs `apply` for each answer newer than `seen`, and moves `seen` on.
template <typename F>
bool each_new(const std::vector<PageAnswer>& list, std::uint64_t& seen, F apply) {
  bool any = false;
  for (const PageAnswer& a : list) {
    // Relies on the list being in growing order; a lower number after a higher one would be
    // skipped.
    if (a.seq <= seen) continue;
    seen = a.seq;
    apply(a);
    any = true;
  }
  return any;
}

}  // namespace

bool MainWindow::take_answers() {
  const PageAnswers& answers = link->controller().answers;
  bool changed = false;
  // The microphone list of the newest request; older answers are dropped.
  if (answers.mic_generation == settings.mic_generation && settings.mic_loading &&
      answers.microphones.state != MicList::State::NotLoaded) {
    settings.microphones = answers.microphones;
    settings.mic_loading = false;
    changed = true;
  }
  if (answers.shortcut && answers.shortcut->seq > capture.seen_answer) {
    capture.seen_answer = answers.shortcut->seq;
    // An answer to a save no longer waited for is marked as seen but changes nothing else.
    if (capture.saving && *capture.saving == answers.shortcut->generation) {
      capture.saving.reset();
      if (answers.shortcut->error) {
        // A failure leaves the stage alone, so the capture is not ended, and the message names the
        // shortcut still in the store.
        capture.shortcut_error = ensure_sentence_end(*answers.shortcut->error) + " " +
                                 link->store().saved.shortcut.label() + " stays active.";
      } else {
        capture.stage = KeyCapture::Stage::Off;
        capture.held_keys = {};
        capture.shortcut_error.reset();
      }
      changed = true;
    }
  }
  changed |= each_new(answers.reports_sent, reports.seen_sent,
                      [&](const PageAnswer& a) { report_finished(a.generation, a.id, a.error); });
  changed |= each_new(answers.reports_taken_back, reports.seen_taken_back,
                      [&](const PageAnswer& a) { take_back_finished(a.id, a.error); });
  changed |= each_new(answers.storage_problems, transcripts.seen_problem,
                      [&](const PageAnswer& a) { transcripts.problem = a.error; });
  return changed;
}

}  // namespace talvo::main_window
