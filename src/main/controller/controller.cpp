// Building the controller, and the small helpers its operations share.
#include "main/controller/controller.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstdio>

namespace talvo::main::controller {

base::Uuid new_request_id() {
  base::Uuid id{};
  uuid_generate_random(id.data());
  return id;
}

Controller::Controller(ControllerParts parts)
    : Controller(std::move(parts), base::channel<UploadResult>(), base::channel<AccountEvent>()) {}

Controller::Controller(ControllerParts parts, ResultsChannel results_channel, AccountChannel account_channel)
    : cue_sender(std::move(parts.cue_sender)),
      hotkey_events(std::move(parts.hotkey_events)),
      hotkey_listener(std::move(parts.hotkey_listener)),
      results(std::move(results_channel.second)),
      results_sender(std::move(results_channel.first)),
      correction_watch(std::move(parts.correction_watch.requests)),
      corrections(std::move(parts.correction_watch.events)),
      latency(std::move(parts.latency)),
      account_events(std::move(account_channel.second)),
      account_sender(std::move(account_channel.first)),
      store(std::move(parts.store)),
      app(std::move(parts.app)) {
  results.on_send(waker());
  account_events.on_send(waker());
  hotkey_events.on_send(waker());
  corrections.on_send(waker());
  store->set_waker(waker());
}

Controller::~Controller() {
  // The streaming worker ends with its recording; the others' requests stop.
  // They are waited for while the channels they report to are still here.
  cancel_dictation();
  workers.stop();
}

std::function<void()> Controller::waker() const { return poll_request(app); }

bool Controller::wants_tick() const {
  const bool failure_fades = std::holds_alternative<phase::Failed>(phase) && !pending_job;
  const bool retry_waits = pending_job && pending_job->retry_at;
  // Setup moves with time only while its microphone check listens; its other
  // steps change with the user's answers, each a turn of its own.
  const bool setup_listens = setup && setup->mic_stream;
  return !tray_tried || microphone || setup_listens || retry_waits || failure_fades || notice || suggestion ||
         !suggestions.empty() || !paste_queue.empty();
}

main_window::TimedWork Controller::timed_work() const {
  return main_window::TimedWork{.ticking = wants_tick(), .due = store->next_due()};
}

namespace {

// Without a window, standard error is where a terminal user reads what the
// pill would say: one line per message, whatever it holds.
void report_line(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void Controller::show_notice(Notice shown) {
  report_line(shown.message);
  notice = std::move(shown);
}

void Controller::set_notice(std::string message, NoticeKind kind) {
  show_notice(Notice::make(std::move(message), kind));
}

void Controller::fail(std::string message) {
  report_line(message);
  phase = phase::Failed{std::move(message), MonoClock::now()};
}

void Controller::not_pasted(std::string reason) {
  report_line(reason);
  phase = phase::NotPasted{std::move(reason), false};
}

void Controller::report_store_notice() {
  const std::optional<std::string>& current = store->notice();
  if (current == reported_store_notice) return;
  reported_store_notice = current;
  if (current) report_line(*current);
}

void Controller::cue(sounds::CueKind kind) {
  const sounds::Settings& sounds = store->sounds();
  const bool on = kind == sounds::CueKind::Error  ? sounds.error
                  : kind == sounds::CueKind::Done ? sounds.done
                                                  : sounds.start_end;
  if (on) cue_sender.send(kind);
}

bool Controller::setup_at_try_it() const { return setup && setup->step == SetupStep::try_it; }

void Controller::set_practice(PracticeState state) {
  if (setup_at_try_it()) setup->practice = std::move(state);
}

bool Controller::dictation_busy() const {
  if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase)) return true;
  if (pending_job) return true;
  if (const auto* np = std::get_if<phase::NotPasted>(&phase); np && !np->copied) return true;
  return !paste_queue.empty();
}

}  // namespace talvo::main::controller
