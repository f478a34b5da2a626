/*
 * Carries a report on a transcript from opening the dialog to taking a sent report back.
 * open_report copies the history entry and any kept recording into a ReportDialog, send_report and
 * take_back_report issue requests over the link, and report_finished and take_back_finished handle
 * the outcomes. All of them share `reports`, which holds the dialog, the edited text, the
 * playback, the confirmation and the ids in flight. An id enters `sending` or `taking_back` before
 * its request and leaves only in the matching finish method, so that method has to run for every
 * request.
 */
#include "main_window/report_dialog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "base/utf8.h"
#include "base/uuid.h"
#include "base/white_space.h"
#include "history/history_time.h"
#include "main_window/formats.h"
#include "main_window/main_window.h"
#include "recordings/recordings.h"
#include "talvo_audio/validate/ogg_opus_validate.h"
#include "transcription/word_count.h"

namespace talvo::main_window {

// An index outside the table becomes "other", so send_report can pass the stored reason on without
// checking it.
std::string_view reason_wire(std::uint8_t reason) {
  return reason < kReportReasons.size() ? kReportReasons[reason].wire : "other";
}

namespace {

// A process-wide opening count, so a late answer never lands in a dialog opened after it.
std::uint64_t next_report_generation() {
  // The first dialog gets 1. The counter is a plain integer without a lock, so calls must stay on
  // one thread.
  static std::uint64_t generation = 0;
  return ++generation;
}

std::string strftime_text(const std::tm& tm, const char* format) {
  char buffer[128];
  // strftime returns 0 when the result does not fit, and the buffer is then unspecified. Building
  // the string from the count gives an empty string in that case.
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

// The words of `text` split at runs of Unicode white space.
std::vector<std::string_view> white_space_words(std::string_view text) {
  // The views point into `text`, which has to outlive them.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  std::size_t start = 0;
  bool in_word = false;
  while (at < text.size()) {
    const auto c = base::decode_utf8_char(text.substr(at));
    // A byte that does not decode counts as one word character, so the loop moves on even through
    // malformed UTF-8.
    const std::size_t size = c ? c->size : 1;
    const bool space = c && base::is_white_space(c->value);
    if (space && in_word) words.push_back(text.substr(start, at - start));
    if (!space && !in_word) start = at;
    in_word = !space;
    at += size;
  }
  // A word that runs to the end of the text has no space after it to close it.
  if (in_word) words.push_back(text.substr(start));
  return words;
}

}  // namespace

std::string report_label(const history::HistoryEntry& entry) {
  const std::tm tm = history::history_local_time(entry);
  const std::uint64_t words = entry.transcribed_words.value_or(transcription::word_count(entry.text));
  return strftime_text(tm, "%A, %-I:%M %p") + " \u00b7 " + format_word_count(words) + " \u00b7 " +
         format_duration(entry.duration_ms);
}

std::optional<std::vector<DiffWord>> word_diff(std::string_view pasted, std::string_view meant) {
  const std::vector<std::string_view> a = white_space_words(pasted);
  const std::vector<std::string_view> b = white_space_words(meant);
  // Each side may have at most 400 words, which bounds the table at 401 by 401 cells and keeps
  // every length within 16 bits. No value means "too long to compare", whereas equal texts give a
  // list of Same words.
  if (a.size() >= 401 || b.size() >= 401) return std::nullopt;
  const std::size_t w = b.size() + 1;
  // Cell (i, j) holds the length of the longest common word sequence of a from i and b from j. The
  // extra row and column stay 0 and stand for an exhausted side.
  std::vector<std::uint16_t> lcs((a.size() + 1) * w, 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * w + j]; };
  // Filled from the end, since each cell needs its neighbours at i + 1 and j + 1.
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      at(i, j) = a[i] == b[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::vector<DiffWord> out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size()) {
    if (j < b.size() && a[i] == b[j]) {
      out.push_back({std::string(a[i]), DiffWord::Kind::Same});
      ++i;
      ++j;
    } else if (j < b.size() && at(i + 1, j) < at(i, j + 1)) {
      out.push_back({std::string(b[j]), DiffWord::Kind::Added});
      ++j;
    } else {
      out.push_back({std::string(a[i]), DiffWord::Kind::Removed});
      ++i;
    }
  }
  for (; j < b.size(); ++j) out.push_back({std::string(b[j]), DiffWord::Kind::Added});
  return out;
}

namespace {

struct KeptRecording {
  std::string bytes;
  double duration_s = 0;
};

// The transcript's recording when one younger than a day is kept and reads as Ogg Opus.
std::optional<KeptRecording> kept_recording(std::string_view id) {
  std::optional<std::string> bytes = recordings::read_recording(id);
  if (!bytes) return std::nullopt;
  const auto info = talvo_audio::validate::validate_ogg_opus(*bytes);
  if (!info) return std::nullopt;
  // Opus in Ogg counts time in samples at 48 kHz, so a duration of 96000 is 2 seconds.
  return KeptRecording{std::move(*bytes), static_cast<double>(info->duration) / 48000.0};
}

}  // namespace

void MainWindow::open_report(const std::string& id) {
  const history::HistoryEntry* entry = scoped_entry(id);
  if (!entry) return;
  std::optional<KeptRecording> kept = kept_recording(id);
  // This is the copy the user edits; `pasted` keeps the original for send_report to compare with.
  reports.report_text = EditState::from_text(entry->text);
  // Moving the bytes out leaves `kept` engaged, so its duration can still be read afterwards.
  reports.report = ReportDialog{
      .id = id,
      .pasted = entry->text,
      .rules = entry->rules,
      .label = report_label(*entry),
      .heard = entry->heard,
      .recording = kept ? std::optional<std::string>(std::move(kept->bytes)) : std::nullopt,
      .duration_s = kept ? kept->duration_s : 0,
      .error = std::nullopt,
      .generation = next_report_generation(),
  };
  transcripts.menu_open.reset();
  select(id);
}

void MainWindow::close_report() {
  // Playback goes first, as it was started from the recording that the reset below drops.
  stop_report_playback();
  reports.report.reset();
}

void MainWindow::stop_report_playback() {
  if (!reports.playback) return;
  // The flag is reached through the playback handle, so it must be set before the handle is
  // dropped.
  reports.playback->stop->store(true);
  reports.playback.reset();
}

void MainWindow::toggle_playback() {
  if (reports.playback) {
    stop_report_playback();
    return;
  }
  if (!reports.report || !reports.report->recording) return;
  const std::string& bytes = *reports.report->recording;
  auto started = sounds::start_recording_playback(
      reports.report->id, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!started) {
    // `playback` stays empty after a failure, so the next press tries to start again.
    reports.report->error = "Could not play the recording. " + started.error().message();
    return;
  }
  reports.playback = std::move(*started);
}

void MainWindow::choose_reason(std::uint8_t index) {
  if (!reports.report) return;
  // Choosing the reason that is already set clears it.
  reports.report->reason = reports.report->reason == index ? kNoReason : index;
}

void MainWindow::send_report() {
  if (!reports.report) return;
  ReportDialog& r = *reports.report;
  const std::string meant(base::trim_white_space(reports.report_text.text));
  // These cases return without a message: a request for this transcript is in flight, or the text
  // is empty or unchanged. The checks below explain themselves in the dialog.
  if (reports.sending.contains(r.id) || reports.taking_back.contains(r.id) || meant.empty() || meant == r.pasted) return;
  if (!link->controller().client_ready) {
    r.error = "Talvo is not connected yet. Try again in a moment.";
    return;
  }
  if (!base::parse_uuid(r.id)) {
    r.error = "This dictation cannot be reported.";
    return;
  }
  r.error.reset();
  // Inserted before the request goes out, so a second press stops at the check above.
  reports.sending.insert(r.id);
  if (reports.confirmation && reports.confirmation->id == r.id) reports.confirmation.reset();
  // The fields are copied because the dialog stays open until the answer, ready for another try if
  // sending fails.
  link->request(request::SendReport{
      .id = r.id,
      .generation = r.generation,
      .heard = r.heard,
      .pasted = r.pasted,
      .meant = meant,
      .reason = std::string(reason_wire(r.reason)),
      .rules = r.rules,
      .audio = r.send_audio ? r.recording : std::nullopt,
  });
}

void MainWindow::take_back_report() {
  if (!reports.confirmation) return;
  // Copied before the reset, which destroys the confirmation that owns the string.
  const std::string id = reports.confirmation->id;
  reports.confirmation.reset();
  if (!link->controller().client_ready || !base::parse_uuid(id)) return;
  reports.taking_back.insert(id);
  link->request(request::TakeBackReport{id});
}

void MainWindow::report_finished(std::uint64_t generation, const std::string& id, const std::optional<std::string>& error) {
  // Erased on success and failure alike; otherwise this transcript could not be reported again.
  reports.sending.erase(id);
  // A dialog opened after this send is left as it is.
  const bool current = reports.report && reports.report->generation == generation;
  if (error) {
    if (current) reports.report->error = error;
    return;
  }
  // Success closes just the dialog that sent the report, but the confirmation appears for eight
  // seconds either way.
  if (current) close_report();
  reports.confirmation = ReportConfirmation{.id = id, .error = std::nullopt, .until = MonoClock::now() + std::chrono::seconds(8)};
}

void MainWindow::take_back_finished(const std::string& id, const std::optional<std::string>& error) {
  reports.taking_back.erase(id);
  // The controller marked the transcript reported again; the card offers another try.
  if (error) reports.confirmation = ReportConfirmation{.id = id, .error = error, .until = MonoClock::now() + std::chrono::seconds(8)};
}

}  // namespace talvo::main_window
