#pragma once
// What the windows know of the controller's setup session: a copy of its
// live part (the microphone check, the practice dictation, the held parts of
// the shortcut) taken after every controller turn, and the answers to the
// setup requests that can fail. Progress travels to the controller packed in
// one byte, so that it rides on a plain `Ask`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/settings.h"

namespace talvo::main_window {

using history::Progress;
using history::SetupStatus;
using history::SetupStep;

enum class MicState : std::uint8_t { Off, Listening, SoundFound, LevelLow, Failed };

struct MicCheckFacts {
  MicState state = MicState::Off;
  float level = 0;   // Listening: the level of the last poll
  std::string text;  // Failed: the error
  bool operator==(const MicCheckFacts&) const = default;
};

enum class PracticeStage : std::uint8_t { Waiting, Listening, Writing, Done, Failed };

struct PracticeFacts {
  PracticeStage stage = PracticeStage::Waiting;
  bool by_shortcut = false;  // Listening: the push-to-talk shortcut started it
  float level = 0;           // Listening
  std::string text;          // Done: the transcript; Failed: the error
  bool operator==(const PracticeFacts&) const = default;
};

struct SetupFacts {
  std::vector<std::uint8_t> part_flags;  // one per part of the saved shortcut
  MicCheckFacts mic;
  PracticeFacts practice;
  std::array<std::uint8_t, 16> session_id{};
  bool shortcut_used = false;
  SetupStep step = SetupStep::account;
  bool operator==(const SetupFacts&) const = default;
};

// A failed setup request's text, numbered so that the window applies it once.
struct SetupAnswer {
  std::uint64_t seq = 0;
  std::string error;
  bool operator==(const SetupAnswer&) const = default;
};

struct SetupAnswers {
  std::optional<SetupAnswer> refused;          // the session could not start
  std::optional<SetupAnswer> shortcut_failed;  // the saved shortcut could not be applied again
  bool operator==(const SetupAnswers&) const = default;
};

// Bits 0-1 the step, 2-3 the status, 4 microphone, 5 shortcut, 6 dictation.
std::uint8_t pack_progress(const Progress& p);
Progress unpack_progress(std::uint8_t packed);

}  // namespace talvo::main_window
