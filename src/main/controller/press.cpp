// One dictation's start and end: press, release, cancel, and sending a kept
// recording again.
#include <chrono>

#include "audio/capture_ahead.h"
#include "audio/seal.h"
#include "base/fatal.h"
#include "main/controller/controller.h"
#include "platform/linux_wayland/paste_flags.h"
#include "main/controller/workers.h"
#include "paste/paste_target.h"

namespace talvo::main::controller {
namespace {

// This is calendar time for the history entry. It can jump when the system clock is set, so the
// recording's length comes from the microphone instead.
std::uint64_t wall_clock_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

void Controller::wake_pill() {
  if (!pill) return;
  // A pending show stays: it is the pill's first one, and without it the pill
  // would have no window for this dictation.
  pill->request([](kelp::windows::overlay::OverlayRequests& r) {
    if (r.visibility != kelp::windows::overlay::Visibility::Show) r.visibility = kelp::windows::overlay::Visibility::Unchanged;
  });
  pill->wake();
}

void Controller::init_api_client() {
  // The flag lets repeated presses start a single worker while the client is still being made.
  if (client_starting) return;
  client_starting = true;
  start_client_worker(workers, account_sender);
}

// Starts a dictation, or shows why it cannot start. The checks run from silent ones to those with
// a notice, and the previous dictation's kept job and target are replaced only after all have
// passed.
void Controller::press(std::uint32_t target, bool in_app) {
  // The microphone the shortcut's press opened, taken first: a press that
  // records nothing drops it here, which closes it.
  std::optional<std::expected<audio::Microphone, base::Error>> ahead = audio::take_capture_ahead(store->microphone());
  if (key_capture) return;  // the key went to the shortcut field
  if (store->loading()) return;
  if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase)) return;

  correction_watch.send(corrections::ResetRequest{});
  suggestion.reset();

  if (setup) {
    // During setup a press counts only at the try-it step, and only with the window focused.
    if (setup->step != SetupStep::try_it) return;
    if (!window_focused) {
      show_notice(Notice::click_inside());
      return;
    }
  }
  wake_pill();

  if (!client) {
    init_api_client();
    set_notice("Preparing dictation...", NoticeKind::Info);
    return;
  }
  if (signing_out) {
    set_notice("Signing out...", NoticeKind::Info);
    return;
  }
  switch (auth) {
    case AuthState::Checking: set_notice("Checking sign-in...", NoticeKind::Info); return;
    case AuthState::SignedOut: set_notice("Sign in to start dictating.", NoticeKind::Info); return;
    case AuthState::SigningIn: set_notice("Continue in your browser to sign in.", NoticeKind::Info); return;
    case AuthState::Starting:
    case AuthState::SignedIn: break;
  }

  // A new dictation gives up a failed recording that was kept for a retry.
  pending_job.reset();
  // The target is kept until the transcript arrives, when handle_transcript puts it in the paste
  // job.
  paste_target = target;
  paste::read_clipboard_ahead(target);
  recording_account = account_id;

  const std::optional<audio::InputDevice> device = store->microphone();
  const history::OutputSettings output = store->output();

  // An early opening that failed is used as it is: its error is reported below and the microphone
  // is not tried a second time. Only a press with no early opening opens it here.
  auto opened = ahead ? std::move(*ahead) : audio::open_microphone(device);
  if (!opened) {
    cue(sounds::CueKind::Error);
    set_practice_state(practice::Failed{opened.error().message()});
    fail(opened.error().message());
    return;
  }

  cue(sounds::CueKind::Start);
  const base::Uuid request_id = new_request_id();
  // The worker gets the receiving end now and the finished recording later, when finish_recording
  // sends it. Dropping the sender instead ends the worker without a result.
  auto [finished_tx, finished_rx] = base::channel<RecordingFinished>();
  stream_job_sender = std::move(finished_tx);
  awaiting_result = true;
  // handle_result accepts only the result with this id, so a late answer to an earlier dictation
  // cannot be pasted as this one.
  awaited_request = request_id;

  // The recorder is taken from opened here, so this must come before opened is moved into the
  // member below. Account and output settings are those at the press; later changes do not reach
  // this request.
  start_streaming_worker(workers, StreamingWork{
      audio_stream::RecordingStream::create(opened->recorder(), opened->sample_rate()),
      request_id,
      recording_account,
      output,
      client,
      results_sender,
      std::move(finished_rx),
  });

  microphone = std::move(*opened);
  started_in_app = in_app;
  notice.reset();
  platform::recording_flag().store(true);
  phase = phase::Recording{};
  set_practice_state(practice::Recording{!in_app, 0});
}

void Controller::finish_recording(Instant released_at) {
  // A release without an open microphone does nothing, so one that follows a cancel or the
  // longest-length stop is harmless.
  if (!microphone) return;
  audio::Microphone mic = std::move(*microphone);
  // Moving out of an optional leaves it engaged, so it needs the reset; otherwise the next release
  // would finish an emptied microphone. The same holds for the sender below.
  microphone.reset();

  cue(sounds::CueKind::End);
  platform::recording_flag().store(false);
  recording_account.reset();
  std::optional<base::Sender<RecordingFinished>> sender = std::move(stream_job_sender);
  stream_job_sender.reset();

  // The shared pointer keeps the recorder alive after the microphone is destroyed, since sealing
  // still reads from it. Everything asked of the microphone itself is read before that.
  const std::shared_ptr<audio::Recorder> recorder = mic.recorder();
  const std::uint32_t rate = mic.sample_rate();
  RecordingFinished finished;
  finished.released_at = released_at;
  finished.backlog_bytes = recorder->backlog_bytes(rate);
  finished.recorded_at_ms = wall_clock_ms();
  finished.duration_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(mic.duration()).count());
  finished.sample_rate = rate;
  finished.practice = setup.has_value();
  if (setup) finished.practice_id = setup->practice_id;

  { audio::Microphone stopped = std::move(mic); }  // stops the capture stream

  std::expected<std::string, base::Error> sealed = [&]() -> std::expected<std::string, base::Error> {
    if (auto failure = recorder->check_running()) {
      recorder->set_state(audio::RecorderState::Cancelled);
      return std::unexpected(base::Error("Microphone recording failed: " + *failure));
    }
    return audio::seal_recording(*recorder, rate);
  }();

  if (!sealed) {
    awaiting_result = false;
    // A rejected recording started by the hotkey outside practice ends without a sound or message.
    // started_in_app is an optional, and an empty one does not equal false, so it does not count
    // as a hotkey start.
    const bool silent = !finished.practice && started_in_app == false && sealed.error().is<audio::RecordingRejected>();
    if (silent) {
      phase = phase::Idle{};
      return;
    }
    cue(sounds::CueKind::Error);
    set_practice(practice::Failed{sealed.error().message()});
    fail(sealed.error().message());
    return;  // the taken sender is dropped: the streaming worker ends without a result
  }

  phase = phase::Writing{};
  set_practice(practice::Writing{});
  if (!sender) return;
  finished.wav = std::move(*sealed);
  sender->send(std::move(finished));
}

// Ends a dictation at any stage and may be called when there is none. Workers already running are
// not stopped: with awaiting_result false, handle_result discards what they bring. Jobs already in
// the paste queue stay there.
void Controller::cancel_dictation() {
  platform::recording_flag().store(false);
  if (microphone) {
    if (auto recorder = microphone->recorder()) recorder->finish_recording(audio::RecorderState::Cancelled);
    microphone.reset();
  }
  stream_job_sender.reset();
  started_in_app.reset();
  recording_account.reset();
  awaiting_result = false;
  pending_job.reset();
  phase = phase::Idle{};
  set_practice(practice::None{});
}

void Controller::start_upload(RecordingJob job) {
  // A practice recording from an earlier try is dropped here, so its text cannot appear in the
  // current one.
  if (job.practice && !(setup_at_try_it() && setup->practice_id == job.practice_id)) return;
  job.retry_at.reset();
  awaiting_result = true;
  // A resent job keeps its request id, which has to be awaited again, as the failed answer ended
  // the wait.
  awaited_request = job.request_id;
  phase = phase::Writing{};
  set_practice(practice::Writing{});
  // press turns back without a client, so a job to upload implies that there was one.
  if (!client) base::fatal("client initialized before recording");
  start_upload_worker(workers, std::move(job), results_sender, client);
}

}  // namespace talvo::main::controller
