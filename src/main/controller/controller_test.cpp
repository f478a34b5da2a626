#include "main/controller/controller.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "auth/auth_client.h"
#include "latency/account_scope.h"
#include "json/reader.h"
#include "json/value.h"
#include "latency/writer.h"
#include "main/testing/file_bytes.h"
#include "main/testing/paced_microphone.h"
#include "base/testing/data_home.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "platform/linux/x11_paste.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/xvfb.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"
#include "transcription/api_client.h"
#include "transcription/api_origin.h"
#include "spoken/transcript_rules.h"
#include "transcription/temporary_failure.h"
#include "transcription/testing/stand_in_service.h"
#include "main/controller/window_facts.h"
#include "main_window/main_window.h"

namespace talvo::main::controller {
namespace {

using namespace std::chrono_literals;

// One second of a spoken-level tone at 16 kHz.
std::string tone_wav() {
  std::vector<std::int16_t> samples(16000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 220 * double(i) / 16000));
  }
  return *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), 16000);
}

// A controller with its real parts: the store on its storage thread, the
// shortcut listener on a private X server, a microphone that delivers at its real pace, the correction watcher, the
// latency writer, and a client of the stand-in service signed in through the
// stand-in identity provider. The test holds the cue channel's receiving end
// to hear the cues.
class ControllerTest : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    // libXau builds the default authority path in a shared buffer without a
    // lock; X connections opened on several threads at once then lose one.
    // Naming the file spares that path (the private server asks for no authority).
    ::setenv("XAUTHORITY", (home_.root() / "Xauthority").c_str(), 1);
    mic_.emplace(mic_dir_.path());
    ASSERT_TRUE(mic_->ready()) << "the paced microphone's pipe could not be made";
    // The microphone's configuration while this fixture lives: the program's own comes back after it.
    alsa_.emplace("ALSA_CONFIG_PATH", mic_->config().string());
    ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
    ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
    // The stand-in paste target, the X server and the clipboard owner share a
    // loaded machine: the paste waits for the read itself, not for one second.
    platform::set_x11_paste_read_wait(10min);
    auto store = std::make_shared<history::LocalStore>(history::LocalStore::start());
    store->settle();
    ASSERT_FALSE(store->loading());
    make_controller(store, latency::start_latency_writer());
  }

  void make_controller(std::shared_ptr<history::LocalStore> store, latency::LatencyLog latency) {
    auto [cue_tx, cue_rx] = base::channel<sounds::CueKind>();
    cues_.emplace(std::move(cue_rx));
    auto [hotkey_tx, hotkey_rx] = base::channel<shortcut::HotkeyEvent>();
    wake_.emplace(app_);
    controller_.emplace(ControllerParts{
        std::move(cue_tx),
        std::move(hotkey_rx),
        shortcut::spawn_push_to_talk_thread(std::move(hotkey_tx), shortcut::Shortcut::default_shortcut()),
        corrections::start_correction_watch(),
        std::move(latency),
        std::move(store),
        app_,
    });
    // These tests run without a tray host; the tray's own case sets this back.
    c().tray_tried = true;
  }

  void TearDown() override {
    platform::set_x11_paste_read_wait(1s);
    controller_.reset();
    mic_.reset();
    ServiceTest::TearDown();
  }

  // Signed in as the stand-in's account, with the stand-in's client.
  void sign_in() {
    c().client = api_;
    c().auth = AuthState::SignedIn;
    c().account_id = kAccount;
  }

  std::vector<sounds::CueKind> heard() {
    std::vector<sounds::CueKind> out;
    while (auto cue = cues_->try_recv()) out.push_back(*cue);
    return out;
  }

  // Polls until `done` holds, as the application's loop does: again whenever
  // a worker wakes the loop, and every 20 ms for what only time changes. No
  // time limit: a slow stand-in on a loaded machine is waited for. A dictation
  // that ended in a failure the test did not wait for ends the wait at once
  // with the controller's reason, since nothing would change after it.
  template <class F>
  ::testing::AssertionResult poll_until(F done) {
    for (;;) {
      c().poll();
      if (done()) return ::testing::AssertionSuccess();
      if (auto reason = ended_in_failure()) return ::testing::AssertionFailure() << "the controller reported: " << *reason;
      wake_->wait(MonoClock::now() + 20ms);
    }
  }

  // The reason shown for a text that was not pasted or a dictation that
  // failed with nothing left to retry on its own.
  std::optional<std::string> ended_in_failure() {
    if (const auto* np = std::get_if<phase::NotPasted>(&c().phase)) return "not pasted: " + np->reason;
    const auto* failed = std::get_if<phase::Failed>(&c().phase);
    if (failed && !(c().pending_job && c().pending_job->retry_at)) return "failed: " + failed->message;
    return std::nullopt;
  }

  RecordingJob job_for(const std::optional<std::string>& account) {
    RecordingJob job;
    job.audio = recordings::RecordedAudio::of(recordings::AudioKind::Stream, tone_wav());
    job.account = account;
    job.released_at = MonoClock::now();
    job.duration_ms = 1000;
    job.sample_rate = 16000;
    job.request_id = new_request_id();
    return job;
  }

  // Delivers a worker's answer for `job` as the one the controller waits for.
  void deliver(RecordingJob job, TranscriptResult result) {
    c().awaiting_result = true;
    c().awaited_request = job.request_id;
    auto sample = latency::LatencyAttempt::make(base::format_uuid(job.request_id), job.retry_number,
                                                latency::UploadMode::streaming, result.has_value(),
                                                job.released_at, job.released_at);
    c().results_sender.send(UploadResult{std::move(sample), std::move(job), std::move(result)});
  }

  Controller& c() { return *controller_; }

  static constexpr const char* kAccount = "user_2abcdefghijkLMNOP";
  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir mic_dir_{"mic"};
  std::optional<main::testing::PacedMicrophone> mic_;
  std::optional<base::testing::ScopedEnv> alsa_;
  kelp::windows::AppHandle app_;
  std::optional<LoopWake> wake_;
  std::optional<base::Receiver<sounds::CueKind>> cues_;
  std::optional<Controller> controller_;
  std::optional<base::Sender<shortcut::HotkeyEvent>> events_;
};

TEST_F(ControllerTest, PressGatesShowTheirNotice) {
  struct Case {
    const char* name;
    AuthState auth;
    bool signing_out;
    const char* notice;
  };
  const Case cases[] = {
      {"checking", AuthState::Checking, false, "Checking sign-in..."},
      {"signed out", AuthState::SignedOut, false, "Sign in to start dictating."},
      {"signing in", AuthState::SigningIn, false, "Continue in your browser to sign in."},
      {"signing out", AuthState::SignedIn, true, "Signing out..."},
  };
  sign_in();
  for (const Case& k : cases) {
    c().auth = k.auth;
    c().signing_out = k.signing_out;
    c().press(0, false);
    ASSERT_TRUE(c().notice) << k.name;
    EXPECT_EQ(c().notice->message, k.notice) << k.name;
    EXPECT_EQ(c().notice->kind, NoticeKind::Info) << k.name;
    EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase)) << k.name;
    EXPECT_FALSE(c().microphone) << k.name;
  }
}

// Whether the loop's eventfd has a wake waiting, without waiting for one.
bool woken(const LoopWake& wake) {
  pollfd fd{wake.fd(), POLLIN, 0};
  const bool ready = ::poll(&fd, 1, 0) == 1;
  if (ready) wake.wait(std::nullopt);  // takes the wake
  return ready;
}

TEST_F(ControllerTest, EveryChannelThatPollDrainsWakesTheSleepingLoop) {

  const std::vector<std::pair<const char*, std::function<void()>>> senders = {
      {"a transcription result", [&] { deliver(job_for(kAccount), transcription::Transcript{"x", std::nullopt}); }},
      {"an account event", [&] { c().account_sender.send(account_event::ServerLogout{{}}); }},
      {"a store event", [&] { c().store->event_sender().send(history::Written{0, std::nullopt}); }},
      {"a posted message", [&] { post(app_, app_message::ShowMainWindow{}); }},
  };
  for (const auto& [name, send] : senders) {
    (void)woken(*wake_);
    send();
    EXPECT_TRUE(woken(*wake_)) << name;
  }
}

TEST_F(ControllerTest, TheTickRunsOnlyWhileSomethingTimedIsPending) {
  sign_in();
  c().poll();
  struct Case {
    const char* name;
    std::function<void(Controller&)> set;
    bool ticks;
  };
  const Case cases[] = {
      {"idle", [](Controller&) {}, false},
      {"waiting for a result", [](Controller& k) { k.phase = phase::Writing{}; k.awaiting_result = true; }, false},
      {"a notice fades", [](Controller& k) { k.notice = Notice::make("n", NoticeKind::Info); }, true},
      {"a failure fades", [](Controller& k) { k.phase = phase::Failed{"f", MonoClock::now()}; }, true},
      {"a kept failure waits for the user",
       [this](Controller& k) {
         k.phase = phase::Failed{"f", MonoClock::now()};
         k.pending_job = job_for(kAccount);
       },
       false},
      {"a retry is due later",
       [this](Controller& k) {
         k.pending_job = job_for(kAccount);
         k.pending_job->retry_at = MonoClock::now() + 1s;
       },
       true},
      {"a text waits to be pasted",
       [](Controller& k) { k.paste_queue.push_back(paste::PasteJob{std::nullopt, "t", kAccount, std::nullopt, 0}); },
       true},
      {"a suggestion is shown", [](Controller& k) { k.suggestion = corrections::CorrectionSuggestion{}; }, true},
      {"setup waits for the user", [](Controller& k) { ASSERT_TRUE(k.begin_setup(SetupStep::account)); }, false},
      {"setup's microphone check listens",
       [](Controller& k) {
         ASSERT_TRUE(k.begin_setup(SetupStep::microphone));
         k.start_mic_check(std::nullopt);
         ASSERT_TRUE(k.setup->mic_stream) << "the test's microphone opens";
       },
       true},
  };
  for (const Case& k : cases) {
    c().phase = phase::Idle{};
    c().awaiting_result = false;
    c().notice.reset();
    c().pending_job.reset();
    c().paste_queue.clear();
    c().suggestion.reset();
    c().end_setup();
    k.set(c());
    EXPECT_EQ(c().wants_tick(), k.ticks) << k.name;
  }
}

// A user who runs talvo from a terminal reads there what the pill would show.
TEST_F(ControllerTest, EveryNoticeAndFailedDictationIsAlsoALineOnStandardError) {
  sign_in();
  c().poll();
  fixtures::PasteTarget target;
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<std::optional<std::string>()> shown;  // the pill's text once it is there
  };
  const auto notice = [&]() -> std::optional<std::string> {
    return c().notice ? std::optional(c().notice->message) : std::nullopt;
  };
  const auto failed = [&]() -> std::optional<std::string> {
    if (const auto* f = std::get_if<phase::Failed>(&c().phase)) return f->message;
    return std::nullopt;
  };
  const Case cases[] = {
      {"a press while signed out",
       [&] {
         c().auth = AuthState::SignedOut;
         c().press(0, false);
         c().auth = AuthState::SignedIn;
       },
       notice},
      {"a service error",
       [&] { deliver(job_for(kAccount), std::unexpected(base::Error("The service could not read the recording."))); },
       failed},
      {"a focus that moved away",
       [&] {
         target.set_active(0x200001);  // the user switched to another window
         c().paste_target = target.window();
         deliver(job_for(kAccount), transcription::Transcript{"hello", std::nullopt});
       },
       [&]() -> std::optional<std::string> {
         if (const auto* np = std::get_if<phase::NotPasted>(&c().phase)) return np->reason;
         return std::nullopt;
       }},
      {"an unreadable history file",
       [&] {
         const auto path = mic_dir_.path() / "history.json";
         std::ofstream(path) << "not JSON";
         c().store = std::make_shared<history::LocalStore>(history::LocalStore::start_at(path));
         c().store->settle();
       },
       [&]() -> std::optional<std::string> { return c().store->notice(); }},
  };
  for (const Case& k : cases) {
    c().notice.reset();
    c().phase = phase::Idle{};
    c().pending_job.reset();
    ::testing::internal::CaptureStderr();
    k.act();
    const ::testing::AssertionResult shown = poll_until([&] { return k.shown().has_value(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown) << k.name;
    EXPECT_NE(err.find(*k.shown() + "\n"), std::string::npos) << k.name << ": " << err;
  }
}

TEST_F(ControllerTest, APressWithoutClientStartsItOnce) {
  c().press(0, false);
  EXPECT_TRUE(c().client_starting);
  ASSERT_TRUE(c().notice);
  EXPECT_EQ(c().notice->message, "Preparing dictation...");
  c().press(0, false);
  EXPECT_EQ(c().notice->message, "Preparing dictation...");
  // The client worker answers; the stored sign-in is read next.
  ASSERT_TRUE(poll_until([&] { return !c().client_starting; }));
  EXPECT_TRUE(c().client);
  EXPECT_EQ(c().auth, AuthState::Checking);
}

// The pill's host is asked for a step by a press that reaches the dictation
// gates; the pill's first show, still pending, is not undone by it.
TEST_F(ControllerTest, APressWakesThePillsHostAndKeepsItsFirstShow) {
  using kelp::windows::overlay::Visibility;
  auto pill = std::make_shared<kelp::windows::overlay::OverlayStatus>();
  bool host_woken = false;
  pill->set_waker(std::make_shared<const std::function<void()>>([&] { host_woken = true; }));
  pill->request([](kelp::windows::overlay::OverlayRequests& r) { r.visibility = Visibility::Show; });
  c().pill = pill;
  c().key_capture = true;
  c().press(0, false);
  EXPECT_FALSE(host_woken) << "the key went to the shortcut field";
  c().key_capture = false;
  c().press(0, false);
  EXPECT_TRUE(host_woken);
  EXPECT_EQ(pill->take_requests().visibility, Visibility::Show);
}

TEST_F(ControllerTest, AShortTapIsSilentFromTheShortcutAndExplainedFromTheButton) {
  sign_in();
  c().press(0, false);
  ASSERT_TRUE(std::holds_alternative<phase::Recording>(c().phase));
  EXPECT_TRUE(c().awaiting_result);
  c().finish_recording(MonoClock::now());
  EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase));
  EXPECT_FALSE(c().notice);
  EXPECT_FALSE(c().awaiting_result);
  EXPECT_EQ(heard(), (std::vector<sounds::CueKind>{sounds::CueKind::Start, sounds::CueKind::End}));

  c().press(0, true);
  ASSERT_TRUE(std::holds_alternative<phase::Recording>(c().phase));
  c().finish_recording(MonoClock::now());
  const auto* failed = std::get_if<phase::Failed>(&c().phase);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "Recording is too short. Hold the shortcut while you speak, then release.");
  EXPECT_EQ(heard(), (std::vector<sounds::CueKind>{sounds::CueKind::Start, sounds::CueKind::End,
                                                   sounds::CueKind::Error}));
  // A release after the dictation ended changes nothing.
  c().finish_recording(MonoClock::now());
  EXPECT_TRUE(std::holds_alternative<phase::Failed>(c().phase));
}

TEST_F(ControllerTest, ATemporaryFailureIsRetriedOnceAfterASecondWithTheSameRequest) {
  fixtures::PasteTarget target;
  sign_in();
  c().poll();
  c().paste_target = target.window();
  RecordingJob job = job_for(kAccount);
  const base::Uuid request = job.request_id;
  deliver(std::move(job), std::unexpected(base::Error::of(transcription::TemporaryFailure{"The service is busy."})));
  const Instant before = MonoClock::now();
  c().poll();
  const Instant after = MonoClock::now();
  ASSERT_TRUE(c().pending_job);
  ASSERT_TRUE(c().pending_job->retry_at);
  EXPECT_GE(*c().pending_job->retry_at, before + 1s);
  EXPECT_LE(*c().pending_job->retry_at, after + 1s);
  EXPECT_FALSE(c().pending_job->retry_allowed);
  EXPECT_EQ(c().pending_job->retry_number, 1);
  const auto* failed = std::get_if<phase::Failed>(&c().phase);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "The service is busy.");
  EXPECT_EQ(heard(), std::vector<sounds::CueKind>{}) << "a scheduled retry stays silent";

  // Whether a poll falls inside that second depends on the machine's load;
  // a retry time still ahead is what the poll must leave alone.
  const Instant due = *c().pending_job->retry_at;
  c().pending_job->retry_at = MonoClock::now() + 1h;
  c().poll();
  EXPECT_TRUE(c().pending_job) << "not due before its time";
  c().pending_job->retry_at = due;
  std::this_thread::sleep_until(due);
  c().poll();
  EXPECT_FALSE(c().pending_job);
  EXPECT_TRUE(std::holds_alternative<phase::Writing>(c().phase));
  EXPECT_TRUE(c().awaiting_result);
  EXPECT_EQ(c().awaited_request, request);

  // The retried upload reaches the service with the same idempotency key and is pasted.
  ASSERT_TRUE(poll_until([&] { return target.received().has_value(); }));
  EXPECT_FALSE(c().pending_job);
  EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase));
  // The store's own requests (settings, snippets) reach the same service at
  // their own pace, before or after the upload: the upload is looked for.
  std::vector<std::optional<std::string>> keys;
  for (const auto& r : transcription::testing::stand_in_service().received()) {
    if (r.path == "/v1/transcriptions") keys.push_back(r.header("idempotency-key"));
  }
  EXPECT_EQ(keys, std::vector<std::optional<std::string>>{base::format_uuid(request)});
}

TEST_F(ControllerTest, ASecondTemporaryFailureWaitsForRetryWithTheErrorCue) {
  sign_in();
  transcription::testing::stand_in_service().script("POST /v1/transcriptions", R"({"status": 503, "body": "{}"})");
  RecordingJob job = job_for(kAccount);
  const base::Uuid request = job.request_id;
  deliver(std::move(job), std::unexpected(base::Error::of(transcription::TemporaryFailure{"The service is busy."})));
  c().poll();
  ASSERT_TRUE(c().pending_job && c().pending_job->retry_at);
  std::this_thread::sleep_until(*c().pending_job->retry_at);
  ASSERT_TRUE(poll_until([&] { return c().pending_job && !c().awaiting_result; }));
  EXPECT_EQ(c().pending_job->request_id, request);
  EXPECT_FALSE(c().pending_job->retry_at) << "one automatic retry at most";
  EXPECT_EQ(c().pending_job->retry_number, 2);
  EXPECT_TRUE(std::holds_alternative<phase::Failed>(c().phase));
  EXPECT_EQ(heard(), std::vector<sounds::CueKind>{sounds::CueKind::Error});

  // A kept failure stays past its display time until the user retries.
  c().phase = phase::Failed{"kept", MonoClock::now() - 5s};
  c().poll();
  EXPECT_TRUE(std::holds_alternative<phase::Failed>(c().phase));
  c().pill_action(PillAction::Retry);
  EXPECT_EQ(c().awaited_request, request);
  EXPECT_TRUE(std::holds_alternative<phase::Writing>(c().phase));
}

TEST_F(ControllerTest, AFailureWithoutKeptJobFadesAfterItsTime) {
  c().phase = phase::Failed{"gone", MonoClock::now() - 3200ms};
  c().poll();
  EXPECT_TRUE(std::holds_alternative<phase::Failed>(c().phase));
  c().phase = phase::Failed{"gone", MonoClock::now() - 3300ms};
  c().poll();
  EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase));
}

TEST_F(ControllerTest, AnswersOfAnOldSignInAttemptAreDropped) {
  c().auth = AuthState::SigningIn;
  c().sign_in_cancel = auth::CancelFlag();
  c().sign_in_attempt = 7;
  c().account_sender.send(account_event::SignInFinished{std::string("user_old"), 6});
  c().poll();
  EXPECT_EQ(c().auth, AuthState::SigningIn);
  EXPECT_FALSE(c().account_id);

  c().account_sender.send(account_event::SignInFinished{std::string("user_new"), 7});
  c().poll();
  EXPECT_EQ(c().auth, AuthState::SignedIn);
  EXPECT_EQ(c().account_id, "user_new");
  ASSERT_TRUE(c().notice);
  EXPECT_EQ(c().notice->message, "Signed in");
  EXPECT_EQ(c().notice->kind, NoticeKind::Success);
  EXPECT_FALSE(c().sign_in_cancel);
  EXPECT_EQ(c().store->scope(), latency::account_scope("user_new"));

  // "Signed in" lasts 2.3 s.
  c().notice->created = MonoClock::now() - 2300ms;
  c().poll();
  EXPECT_FALSE(c().notice);
}

TEST_F(ControllerTest, WithoutATrayHostTheMainWindowKeepsTheApplicationReachable) {
  // For this test only: the later tests of the program reach the session bus of its secret store.
  const base::testing::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/talvo-test-bus");
  c().tray_tried = false;
  c().notice.reset();
  (void)app_.shared().take_messages();
  const auto requests_before = c().main_window_requests;
  ::testing::internal::CaptureStderr();
  c().poll();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(c().tray.has_value());
  ASSERT_TRUE(c().notice.has_value());
  EXPECT_EQ(c().notice->message, "Could not add the tray icon.");
  EXPECT_NE(err.find("Could not add the tray icon: "), std::string::npos) << err;
  // The request to show the main window was posted: it reaches the controller
  // when the loop runs the inbox.
  EXPECT_EQ(c().main_window_requests, requests_before);
  run_messages(app_, c());
  EXPECT_GT(c().main_window_requests, requests_before);
  // Tried once: the next poll does not try again.
  c().notice.reset();
  c().poll();
  EXPECT_FALSE(c().notice.has_value());
}

TEST_F(ControllerTest, ACancelledSignInSaysNothingAndAFailedOneSaysWhy) {
  for (const bool cancelled : {true, false}) {
    c().auth = AuthState::SigningIn;
    c().sign_in_cancel = auth::CancelFlag();
    c().sign_in_attempt = 3;
    c().notice.reset();
    const base::Error error =
        base::Error::of(cancelled ? auth::AuthError::cancelled() : auth::AuthError::timed_out());
    c().account_sender.send(account_event::SignInFinished{std::unexpected(error), 3});
    c().poll();
    EXPECT_EQ(c().auth, AuthState::SignedOut);
    EXPECT_EQ(c().notice.has_value(), !cancelled);
    if (!cancelled) {
      EXPECT_EQ(c().notice->message, error.message());
    }
  }
}

TEST_F(ControllerTest, ATranscriptIsFormattedKeptInHistoryAndPasted) {
  fixtures::PasteTarget target;
  sign_in();
  c().poll();  // the first poll ties the store to the account
  ASSERT_EQ(c().store->scope(), latency::account_scope(kAccount));
  c().paste_target = target.window();

  RecordingJob job = job_for(kAccount);
  const std::string id = base::format_uuid(job.request_id);
  deliver(std::move(job), transcription::Transcript{"hello comma world new line bye", "hello, world"});
  ASSERT_TRUE(poll_until([&] { return target.received().has_value(); }));
  const std::string expected = spoken::apply_transcript_rules("hello comma world new line bye",
                                                              c().store->output(), std::nullopt);
  EXPECT_EQ(target.received(), expected);
  EXPECT_EQ(c().last_transcript, expected);
  EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase));

  const auto& entries = c().store->saved().entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, id);
  EXPECT_EQ(entries[0].text, expected);
  EXPECT_EQ(entries[0].scope, *latency::account_scope(kAccount));
}

// The writer's queue is full at the moment the sign-in settles (a burst of
// samples): the upload target it refused is offered again at a later frame,
// so the account's samples still reach the service.
TEST_F(ControllerTest, ALatencyTargetRefusedByAFullQueueIsOfferedAgainAtALaterFrame) {
  const std::string scope = *latency::account_scope(kAccount);
  auto [commands, queue] = base::bounded_channel<latency::LatencyCommand>(latency::kLatencyQueue);
  for (std::size_t i = 0; i < latency::kLatencyQueue; ++i) {
    auto attempt = latency::LatencyAttempt::make(base::new_uuid_v4(), 0, latency::UploadMode::file, true,
                                                 MonoClock::now(), MonoClock::now());
    ASSERT_TRUE(commands.send(latency::StoreCommand{scope, std::make_unique<latency::Sample>(attempt.sample)}));
  }
  auto store = c().store;
  controller_.reset();
  make_controller(std::move(store), latency::LatencyLog(std::move(commands)));
  sign_in();
  c().poll();  // the sign-in settles while nothing can be queued

  // The writer, played on this thread round by round, takes the burst first.
  latency::LatencyWriter writer(home_.data_dir() / "latency.json", latency::WriterClocks::system());
  writer.start();
  while (auto command = queue.try_recv()) writer.handle(std::move(*command));
  writer.finish_round();

  c().poll();
  auto target = queue.try_recv();
  ASSERT_TRUE(target) << "the next frame offers the upload target again";
  writer.handle(std::move(*target));
  writer.finish_round();

  std::size_t posted = 0;
  for (const auto& r : transcription::testing::stand_in_service().received()) {
    if (r.method != "POST" || r.path != "/v1/latency") continue;
    json::Reader reader(r.body);
    const auto body = json::Value::from_json(reader);
    ASSERT_TRUE(body && body->as_array()) << r.body;
    posted += body->as_array()->size();
  }
  EXPECT_EQ(posted, 50u) << "the first batch of the account's samples reached the service";
  const auto file = main::testing::read_whole_file(home_.data_dir() / "latency.json");
  ASSERT_TRUE(file) << file.error().message();
  const auto stored = latency::read_stored_list(*file);
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(std::count_if(stored->begin(), stored->end(), [](const latency::Stored& s) { return s.uploaded; }), 50);
}

TEST_F(ControllerTest, AStaleResultIsNeitherShownNorPasted) {
  sign_in();
  RecordingJob awaited = job_for(kAccount);
  RecordingJob stale = job_for(kAccount);
  c().awaiting_result = true;
  c().awaited_request = awaited.request_id;
  auto sample = latency::LatencyAttempt::make("x", 0, latency::UploadMode::streaming, true, MonoClock::now(),
                                              MonoClock::now());
  c().results_sender.send(UploadResult{sample, std::move(stale), transcription::Transcript{"old", std::nullopt}});
  c().poll();
  EXPECT_TRUE(c().awaiting_result);
  EXPECT_TRUE(c().paste_queue.empty());
  EXPECT_FALSE(c().last_transcript);
}

}  // namespace
}  // namespace talvo::main::controller

namespace talvo::main::controller {
namespace {

TEST_F(ControllerTest, SetupRefusesABusyDictationAndGatesThePress) {
  sign_in();
  c().paste_queue.push_back(paste::PasteJob{std::nullopt, "queued", kAccount, std::nullopt, 0});
  const auto busy = c().begin_setup(SetupStep::account);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().message(), "Finish the current dictation before setup.");
  c().paste_queue.clear();

  ASSERT_TRUE(c().begin_setup(SetupStep::microphone));
  c().press(0, false);
  EXPECT_TRUE(std::holds_alternative<phase::Idle>(c().phase)) << "a press outside the try-it step does nothing";
  c().set_setup_step(SetupStep::try_it);
  c().window_focused = false;
  c().press(0, false);
  ASSERT_TRUE(c().notice);
  EXPECT_EQ(c().notice->message, "Click inside Talvo to try dictation.");
  c().window_focused = true;
  c().press(0, false);
  EXPECT_TRUE(std::holds_alternative<phase::Recording>(c().phase));
  EXPECT_TRUE(c().setup->practiced_with_shortcut);
  EXPECT_TRUE(std::holds_alternative<practice::Recording>(c().setup->practice));

  const auto shortcut = c().set_shortcut(shortcut::Shortcut::default_shortcut());
  ASSERT_FALSE(shortcut);
  EXPECT_EQ(shortcut.error().message(), "Wait for dictation to finish.");

  // A tap in the try-it step is explained, since the user is learning.
  c().finish_recording(MonoClock::now());
  ASSERT_TRUE(std::holds_alternative<practice::Failed>(c().setup->practice));
  EXPECT_EQ(std::get<practice::Failed>(c().setup->practice).text,
            "Recording is too short. Hold the shortcut while you speak, then release.");
  c().end_setup();
  EXPECT_FALSE(c().setup);
}

TEST_F(ControllerTest, TheMicrophoneCheckHearsTheUser) {
  ASSERT_TRUE(c().begin_setup(SetupStep::microphone));
  c().start_mic_check(std::nullopt);
  ASSERT_TRUE(std::holds_alternative<mic_check::Listening>(c().setup->mic_check));
  std::vector<std::int16_t> loud(48000 / 2);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    loud[i] = static_cast<std::int16_t>(20000 * std::sin(2 * std::numbers::pi * 300 * double(i) / 48000));
  }
  mic_->play(loud);
  ASSERT_TRUE(poll_until([&] { return !std::holds_alternative<mic_check::Listening>(c().setup->mic_check); }));
  ASSERT_TRUE(std::holds_alternative<mic_check::Heard>(c().setup->mic_check));
  EXPECT_GE(c().setup->peak, kHeardLevel);
  EXPECT_FALSE(c().setup->mic_stream);

  // The shortcut step lists the parts of Ctrl+Shift+Space.
  c().set_setup_step(SetupStep::shortcut);
  c().poll();
  EXPECT_EQ(c().setup->shortcut_parts, std::vector<bool>(3, false));
  c().key_capture = true;
  c().poll();
  EXPECT_TRUE(c().setup->shortcut_parts.empty());
}

}  // namespace
}  // namespace talvo::main::controller

namespace talvo::main::controller {
namespace {

TEST_F(ControllerTest, SignOutEndsTheDictationAndForgetsTheAccountsData) {
  sign_in();
  c().poll();
  const auto kept = home_.data_dir() / "recordings";
  std::filesystem::create_directories(kept);
  std::ofstream(kept / "kept.opus") << "x";
  c().last_transcript = "earlier text";
  c().pending_job = job_for(kAccount);

  c().sign_out();
  EXPECT_TRUE(c().signing_out);
  EXPECT_FALSE(c().last_transcript);
  c().press(0, false);
  ASSERT_TRUE(c().notice);
  EXPECT_EQ(c().notice->message, "Signing out...");

  ASSERT_TRUE(poll_until([&] { return !c().signing_out; }));
  EXPECT_EQ(c().auth, AuthState::SignedOut);
  EXPECT_FALSE(c().account_id);
  EXPECT_FALSE(c().pending_job);
  ASSERT_TRUE(c().notice);
  EXPECT_EQ(c().notice->message, "Signed out.");
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_EQ(c().store->scope(), std::nullopt);
}

TEST_F(ControllerTest, PasteLastRepeatsTheLastTextOnlyWhenNothingElseIsUnderWay) {
  sign_in();
  c().hotkey_events = [&] {
    auto [tx, rx] = base::channel<shortcut::HotkeyEvent>();
    events_ = std::move(tx);
    return std::move(rx);
  }();
  events_->send(shortcut::PasteLast{7});
  c().poll();
  EXPECT_TRUE(c().paste_queue.empty()) << "nothing was dictated yet";

  c().last_transcript = "again";
  c().pending_job = job_for(kAccount);
  events_->send(shortcut::PasteLast{7});
  c().poll();
  EXPECT_TRUE(c().paste_queue.empty()) << "a kept recording waits";

  c().pending_job.reset();
  c().auth = AuthState::SignedOut;
  events_->send(shortcut::PasteLast{7});
  c().poll();
  EXPECT_TRUE(c().paste_queue.empty()) << "signed out";

  fixtures::PasteTarget target;
  c().auth = AuthState::SignedIn;
  events_->send(shortcut::PasteLast{target.window()});
  ASSERT_TRUE(poll_until([&] { return target.received().has_value(); }));
  EXPECT_EQ(target.received(), "again");
  EXPECT_TRUE(c().paste_queue.empty());
}

}  // namespace
}  // namespace talvo::main::controller

namespace talvo::main::controller {
namespace {

// A loopback server that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Waits for the next connection and returns this end of it.
  int accept() const { return ::accept(fd_, nullptr, nullptr); }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

// Whether the other end has closed the connection: what it sent is read, and the end follows.
bool closed_by_peer(int connection) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;  // otherwise nothing more yet: still open
  }
}

bool a_worker_runs() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "talvo-worker") return true;
  }
  return false;
}

// The controller goes with the application, before the process's exit-time
// clean-up of libcurl and the TLS library: no worker may still be inside them.
TEST_F(ControllerTest, ClosingTheControllerStopsARunningUploadAndWaitsForIt) {
  const SilentServer silent;
  auto held = transcription::ApiClient::create(*transcription::api_origin_from(silent.origin()), client_,
                                               c().workers.cancel());
  ASSERT_TRUE(held) << held.error().message();
  sign_in();
  c().client = *held;
  c().start_upload(job_for(kAccount));
  const int connection = silent.accept();  // the upload is under way, and stays so
  ASSERT_GE(connection, 0);

  controller_.reset();
  EXPECT_FALSE(a_worker_runs());
  EXPECT_TRUE(closed_by_peer(connection)) << "the upload was stopped, not left to run to its time limit";
  ::close(connection);
}


// The windows are woken whenever the facts differ from the last they were
// handed: the poll count is part of them only while recording, where the
// pill's bars ripple with it.
TEST_F(ControllerTest, AnotherPollChangesTheWindowsFactsOnlyWhileRecording) {
  const struct {
    const char* name;
    DictationPhase phase;
    bool differs;
  } cases[] = {
      {"idle", phase::Idle{}, false},
      {"writing", phase::Writing{}, false},
      {"recording", phase::Recording{}, true},
  };
  for (const auto& k : cases) {
    c().phase = k.phase;
    c().polls = 7;
    const main_window::ControllerFacts before = controller_facts(c());
    c().polls = 8;
    EXPECT_EQ(controller_facts(c()) != before, k.differs) << k.name;
  }
  c().phase = phase::Idle{};
}

// The main window's link when the window and the controller share a thread:
// what the window asks is carried out at once, and it reads fresh facts.
class SameThreadLink final : public main_window::ControllerLink {
 public:
  explicit SameThreadLink(Controller& c) : c_(c) { refresh(); }
  void refresh() {
    facts_ = controller_facts(c_);
    records_ = store_facts(*c_.store);
  }
  const main_window::ControllerFacts& controller() const override { return facts_; }
  const main_window::StoreFacts& store() const override { return records_; }
  void ask(main_window::Ask what, std::uint8_t value) override { apply_ask(c_, what, value); }
  void request(main_window::PageRequest what) override { apply_page_request(c_, std::move(what)); }
  std::expected<void, std::string> copy_text(std::string_view) override { return std::unexpected("no clipboard"); }

 private:
  Controller& c_;
  main_window::ControllerFacts facts_;
  main_window::StoreFacts records_;
};

TEST_F(ControllerTest, AReportSentWithoutAReasonReachesTheServiceAsOtherWithTheAppsVersion) {
  sign_in();
  c().poll();  // the first poll ties the store to the account
  const std::string id = "5d1c8a0e-3b7f-4e2a-9c64-8f0b2d7e1a93";
  c().store->add_entry(history::FinishedDictation{.request_id = id, .timestamp_ms = 1'798'372'800'000,
                                                  .duration_ms = 1200, .text = "send it to mira", .words = 4,
                                                  .heard = "send it to myra", .rules = {"numbers"}});
  auto link = std::make_shared<SameThreadLink>(c());
  main_window::MainWindow w(link);
  w.open_report(id);
  ASSERT_TRUE(w.reports.report);
  w.reports.report_text = kelp::el::EditState::from_text("send it to Myra");
  w.send_report();
  ASSERT_TRUE(poll_until([&] {
    run_messages(app_, c());
    return !c().page_answers.reports_sent.empty();
  }));
  EXPECT_FALSE(c().page_answers.reports_sent.back().error) << *c().page_answers.reports_sent.back().error;
  const auto got = transcription::testing::stand_in_service().received();
  const auto sent = std::find_if(got.begin(), got.end(), [](const auto& r) { return r.path == "/v1/reports"; });
  ASSERT_NE(sent, got.end());
  EXPECT_EQ(sent->body, R"({"request_id":")" + id + R"(","heard":"send it to myra","pasted":"send it to mira",)"
                        R"("meant":"send it to Myra","reason":"other","rules":["numbers"],"app_version":"0.1.0","audio":null})");
  EXPECT_TRUE(c().store->saved().entries[0].reported);

  // The window takes the answer: the dialog closes and offers to take the report back.
  link->refresh();
  EXPECT_TRUE(w.sync());
  EXPECT_FALSE(w.reports.report);
  ASSERT_TRUE(w.reports.confirmation);
  EXPECT_EQ(w.reports.confirmation->id, id);
}

}  // namespace
}  // namespace talvo::main::controller
