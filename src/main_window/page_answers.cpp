#include <chrono>

#include "main_window/main_window.h"

namespace talvo::main_window {

void PageAnswers::add(std::vector<PageAnswer>& list, PageAnswer answer) {
  answer.seq = next_seq++;
  list.push_back(std::move(answer));
  if (list.size() > 16) list.erase(list.begin());
}

namespace {

// Runs `apply` for each answer newer than `seen`, and moves `seen` on.
template <typename F>
bool each_new(const std::vector<PageAnswer>& list, std::uint64_t& seen, F apply) {
  bool any = false;
  for (const PageAnswer& a : list) {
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
    if (capture.saving && *capture.saving == answers.shortcut->generation) {
      capture.saving.reset();
      if (answers.shortcut->error) {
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
  changed |= each_new(answers.reports_sent, reports.seen_sent, [&](const PageAnswer& a) {
    reports.sending.erase(a.id);
    const bool current = reports.report && reports.report->generation == a.generation;
    if (a.error) {
      if (current) reports.report->error = a.error;
      return;
    }
    if (current) close_report();
    reports.confirmation = ReportConfirmation{.id = a.id, .error = std::nullopt, .until = MonoClock::now() + std::chrono::seconds(8)};
  });
  changed |= each_new(answers.reports_taken_back, reports.seen_taken_back, [&](const PageAnswer& a) {
    reports.taking_back.erase(a.id);
    if (a.error) {
      reports.confirmation = ReportConfirmation{.id = a.id, .error = a.error, .until = MonoClock::now() + std::chrono::seconds(8)};
    }
  });
  changed |= each_new(answers.storage_problems, transcripts.seen_problem,
                      [&](const PageAnswer& a) { transcripts.problem = a.error; });
  return changed;
}

}  // namespace talvo::main_window
