#pragma once
// The values that pass through the dictation controller: its phases, the
// sign-in state, notices, the jobs and messages of its workers and the setup
// session.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/microphone.h"
#include "base/error.h"
#include "base/uuid.h"
#include "history/records/output_settings.h"
#include "history/settings.h"
#include "latency/attempt.h"
#include "recordings/recorded_audio.h"
#include "transcription/service_responses.h"

namespace talvo::transcription {
class ApiClient;
}

namespace talvo::main::controller {

using MonoClock = std::chrono::steady_clock;
using Instant = MonoClock::time_point;

namespace phase {
struct Idle {
  bool operator==(const Idle&) const = default;
};
// The microphone is open and the shortcut is held.
struct Recording {
  bool operator==(const Recording&) const = default;
};
// Sealed; transcription, rules and paste are under way.
struct Writing {
  bool operator==(const Writing&) const = default;
};
struct Failed {
  std::string message;
  Instant since;
  bool operator==(const Failed&) const = default;
};
struct NotPasted {
  std::string reason;
  bool copied = false;
  bool operator==(const NotPasted&) const = default;
};
}  // namespace phase

using DictationPhase = std::variant<phase::Idle, phase::Recording, phase::Writing, phase::Failed, phase::NotPasted>;

enum class AuthState : std::uint8_t { Starting = 0, Checking = 1, SignedOut = 2, SigningIn = 3, SignedIn = 4 };

enum class NoticeKind : std::uint8_t { Info = 0, Success = 1, Error = 2 };

// A timed message for the pill and the main window.
struct Notice {
  std::string message;
  Instant created;
  NoticeKind kind = NoticeKind::Info;

  static Notice make(std::string message, NoticeKind kind) { return Notice{std::move(message), MonoClock::now(), kind}; }
  // The error's display text in `kind`, created now.
  static Notice from_error(const base::Error& error, NoticeKind kind) { return make(error.message(), kind); }
  // A sign-in error's own text, as an error.
  static Notice from_auth_error(const base::Error& error) { return from_error(error, NoticeKind::Error); }
  // What a press of the shortcut says while setup's practice waits for the window to be in front.
  static Notice click_inside() { return make("Click inside Talvo to try dictation.", NoticeKind::Info); }
  // 2.3 s for a success, 3.3 s otherwise.
  MonoClock::duration lifetime() const {
    return kind == NoticeKind::Success ? std::chrono::milliseconds(2300) : std::chrono::milliseconds(3300);
  }
};

// One finished recording on its way to transcription, kept for a retry when it fails.
struct RecordingJob {
  recordings::RecordedAudio audio;
  std::optional<std::string> account;
  Instant released_at;
  std::uint64_t backlog_bytes = 0;
  std::uint64_t recorded_at_ms = 0;
  std::uint64_t duration_ms = 0;
  std::uint32_t sample_rate = 0;
  bool practice = false;
  base::Uuid practice_id{};
  std::optional<Instant> retry_at;
  base::Uuid request_id{};  // the Idempotency-Key, the same for every retry
  history::OutputSettings output_flags;
  std::uint16_t retry_number = 0;
  bool retry_allowed = true;
};

// From the release to the streaming worker.
struct RecordingFinished {
  std::string wav;
  Instant released_at;
  std::uint64_t backlog_bytes = 0;
  std::uint64_t recorded_at_ms = 0;
  std::uint64_t duration_ms = 0;
  std::uint32_t sample_rate = 0;
  bool practice = false;
  base::Uuid practice_id{};
};

using TranscriptResult = std::expected<transcription::Transcript, base::Error>;

struct UploadResult {
  latency::LatencyAttempt sample;
  RecordingJob job;
  TranscriptResult result;
};

using SharedClient = std::shared_ptr<transcription::ApiClient>;

namespace account_event {
struct ClientReady {
  std::expected<SharedClient, base::Error> client;
};
struct StoredAccount {
  std::expected<std::optional<std::string>, base::Error> account;
};
struct SignInFinished {
  std::expected<std::string, base::Error> account;
  std::uint64_t attempt = 0;
};
struct SignedOutLocally {
  std::expected<void, base::Error> result;
};
struct ServerLogout {
  std::expected<void, base::Error> result;
};
}  // namespace account_event

using AccountEvent = std::variant<account_event::ClientReady, account_event::StoredAccount,
                                  account_event::SignInFinished, account_event::SignedOutLocally,
                                  account_event::ServerLogout>;

namespace mic_check {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Listening {
  float level = 0;
  bool operator==(const Listening&) const = default;
};
// The peak reached the hearing threshold.
struct Heard {
  bool operator==(const Heard&) const = default;
};
// Ten seconds passed below it.
struct Silent {
  bool operator==(const Silent&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
}  // namespace mic_check

using MicCheck = std::variant<mic_check::Idle, mic_check::Listening, mic_check::Heard, mic_check::Silent,
                              mic_check::Failed>;

namespace practice {
struct None {
  bool operator==(const None&) const = default;
};
struct Recording {
  bool via_shortcut = false;
  float level = 0;
  bool operator==(const Recording&) const = default;
};
struct Writing {
  bool operator==(const Writing&) const = default;
};
struct Done {
  std::string text;
  bool operator==(const Done&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
}  // namespace practice

using PracticeState = std::variant<practice::None, practice::Recording, practice::Writing, practice::Done,
                                   practice::Failed>;

inline constexpr float kHeardLevel = 0.12f;

using history::SetupStep;

// The one button the pill may show.
enum class PillAction : std::uint8_t { Copy, Cancel, SignIn, Retry };

// The live part of the setup flow.
struct SetupSession {
  std::vector<bool> shortcut_parts;
  MicCheck mic_check;
  PracticeState practice;
  base::Uuid practice_id{};
  bool practiced_with_shortcut = false;
  SetupStep step = SetupStep::account;
  Instant mic_check_started;
  std::optional<audio::Microphone> mic_stream;
  float peak = 0;
};

// What the setup view draws.
struct SetupSnapshot {
  std::vector<bool> shortcut_parts;
  MicCheck mic_check;
  PracticeState practice;
  base::Uuid practice_id{};
  bool practiced_with_shortcut = false;
  SetupStep step = SetupStep::account;
};

// A new random version 4 UUID.
base::Uuid new_request_id();

}  // namespace talvo::main::controller
