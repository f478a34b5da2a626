#pragma once
// What the pages ask of the controller's side beyond a plain `Ask` (a
// transcript to delete, a setting to store, a report to send), and the
// answers that come back in the controller's facts. Answers carry a sequence
// number that only grows, so the window applies each one once however many
// frames see the same facts.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/snippet_model/snippet.h"
#include "audio/input_device.h"
#include "history/records/output_settings.h"
#include "shortcut/shortcut.h"
#include "sounds/settings.h"

namespace talvo::main_window {

namespace request {
// Deletes the transcript of the current scope and its recording.
struct DeleteTranscript {
  std::string id;
  bool operator==(const DeleteTranscript&) const = default;
};
// Stores the three cue switches.
struct SetSounds {
  sounds::Settings sounds;
  bool operator==(const SetSounds& o) const {
    return sounds.start_end == o.sounds.start_end && sounds.done == o.sounds.done && sounds.error == o.sounds.error;
  }
};
// Stores "Save history"; turning it off deletes every stored recording.
struct SetSaveHistory {
  bool on = true;
  bool operator==(const SetSaveHistory&) const = default;
};
// Stores the chosen microphone; none is the system's default input.
struct SetMicrophone {
  std::optional<audio::InputDevice> device;
  bool operator==(const SetMicrophone& o) const {
    if (device.has_value() != o.device.has_value()) return false;
    return !device || (device->id == o.device->id && device->name == o.device->name);
  }
};
// Lists the microphones; the answer carries the generation.
struct ListMicrophones {
  std::uint64_t generation = 0;
  bool operator==(const ListMicrophones&) const = default;
};
// Starts (true) or ends (false) the capture of a new shortcut: while it runs
// the push-to-talk shortcut starts no dictation.
struct KeyCapture {
  bool on = false;
  bool operator==(const KeyCapture&) const = default;
};
// Saves the captured shortcut; the answer carries `seq`.
struct SetShortcut {
  shortcut::Shortcut shortcut;
  std::uint64_t seq = 0;
  bool operator==(const SetShortcut&) const = default;
};
// Sends a report of a transcript; the answer carries the dialog's generation.
struct SendReport {
  std::string id;
  std::uint64_t generation = 0;
  std::optional<std::string> heard;
  std::string pasted;
  std::string meant;
  std::string reason;  // the wire value
  std::vector<std::string> rules;
  std::optional<std::string> audio;  // the recording's bytes
  bool operator==(const SendReport&) const = default;
};
// Follows the stable or the nightly update channel.
struct SetUpdateChannel {
  bool nightly = false;
  bool operator==(const SetUpdateChannel&) const = default;
};
// Takes a sent report back.
struct TakeBackReport {
  std::string id;
  bool operator==(const TakeBackReport&) const = default;
};
// Saves a snippet: `expected` is the stored version the edit started from,
// none for a new one. The answer carries `ticket`.
struct SaveSnippet {
  std::optional<api::snippet_model::Snippet> expected;
  std::string phrase;
  std::string text;
  std::uint64_t ticket = 0;
  bool operator==(const SaveSnippet&) const = default;
};
// Deletes a snippet as the user saw it; the answer carries `ticket`.
struct DeleteSnippet {
  api::snippet_model::Snippet snippet;
  std::uint64_t ticket = 0;
  bool operator==(const DeleteSnippet&) const = default;
};
// Reads the account's dictionary (no words) or replaces it with `words`,
// guarded by the revision the change was based on. The answer carries the
// Words page's `generation`.
struct SyncDictionary {
  std::optional<std::vector<std::string>> words;
  std::int64_t expected_revision = 0;
  std::uint64_t generation = 0;
  bool operator==(const SyncDictionary&) const = default;
};
// Flips "Learn from my corrections" when it still reads `shown`.
struct FlipLearnCorrections {
  bool shown = true;
  bool operator==(const FlipLearnCorrections&) const = default;
};
// Stores the transcript formatting settings.
struct SetOutput {
  history::OutputSettings output;
  bool operator==(const SetOutput&) const = default;
};
}  // namespace request

using PageRequest = std::variant<request::DeleteTranscript, request::SetSounds, request::SetSaveHistory,
                                 request::SetMicrophone, request::ListMicrophones, request::KeyCapture,
                                 request::SetShortcut, request::SendReport, request::TakeBackReport,
                                 request::SetUpdateChannel, request::SaveSnippet, request::DeleteSnippet,
                                 request::SyncDictionary, request::FlipLearnCorrections, request::SetOutput>;

// The microphone list: not loaded, loaded, or the listing's error.
struct MicList {
  enum class State : std::uint8_t { NotLoaded, Loaded, Failed };
  State state = State::NotLoaded;
  std::vector<audio::InputDevice> devices;
  std::string error;
  bool operator==(const MicList& o) const {
    if (state != o.state || error != o.error || devices.size() != o.devices.size()) return false;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i].id != o.devices[i].id || devices[i].name != o.devices[i].name) return false;
    }
    return true;
  }
};

// One answer: its sequence number, the transcript or request it is about, and
// the failure's text when it failed.
struct PageAnswer {
  std::uint64_t seq = 0;
  std::string id;
  std::uint64_t generation = 0;
  std::optional<std::string> error;
  bool operator==(const PageAnswer&) const = default;
};

// The store took a snippet change (its number) or refused it at once (the text).
struct SnippetStart {
  std::uint64_t seq = 0;
  std::uint64_t ticket = 0;
  std::optional<std::uint64_t> change;
  std::optional<std::string> error;
  bool operator==(const SnippetStart&) const = default;
};

// The service's answer to a dictionary request: the account's list and its
// revision, or the failure's text (`conflict`: the revision no longer matched).
struct DictionaryAnswer {
  std::uint64_t seq = 0;
  std::uint64_t generation = 0;
  std::int64_t revision = 0;
  std::vector<std::string> words;
  std::optional<std::string> error;
  bool conflict = false;
  bool operator==(const DictionaryAnswer&) const = default;
};

// The answers so far; each list keeps its newest few.
struct PageAnswers {
  std::uint64_t next_seq = 1;
  std::optional<PageAnswer> shortcut;  // generation: the request's seq
  std::uint64_t mic_generation = 0;
  MicList microphones;
  std::vector<PageAnswer> reports_sent;
  std::vector<PageAnswer> reports_taken_back;
  std::vector<PageAnswer> storage_problems;  // a recording that could not be deleted
  std::vector<SnippetStart> snippet_starts;
  std::vector<DictionaryAnswer> dictionary;
  bool operator==(const PageAnswers&) const = default;

  // Appends to `list`, keeping its newest 16.
  void add(std::vector<PageAnswer>& list, PageAnswer answer);
  void add(SnippetStart answer);
  void add(DictionaryAnswer answer);
};

}  // namespace talvo::main_window
