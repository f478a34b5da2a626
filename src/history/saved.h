#pragma once
// The whole local state of the application, stored as history.json.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/input_device.h"
#include "base/error.h"
#include "history/history_entry.h"
#include "history/records/output_settings.h"
#include "history/settings.h"
#include "history/snippet_cache.h"
#include "shortcut/shortcut.h"
#include "sounds/settings.h"

namespace talvo::history {

struct Saved {
  std::uint32_t version = 1;
  Theme theme = Theme::light;
  bool save_history = true;
  shortcut::Shortcut shortcut = shortcut::Shortcut::default_shortcut();
  std::optional<audio::InputDevice> microphone;  // none until the user chooses one
  DictationAudio dictation_audio = DictationAudio::do_nothing;
  float lower_level = 0.2f;  // from 0 to 1 once loaded
  sounds::Settings sounds;
  // A file without `setup` comes from before the first-run setup existed: it
  // counts as complete. A new installation starts pending (see new_installation).
  Progress setup{SetupStatus::complete, SetupStep::account, false, false, false};
  OutputSettings output;
  std::vector<std::string> output_unsynced;  // keys of `output` not yet accepted by the service
  std::optional<std::string> output_unsynced_scope;
  bool learn_corrections = true;
  std::vector<std::string> dismissed_corrections;
  std::vector<HistoryEntry> entries;
  std::vector<LegacySnippet> snippets;  // device-only snippets of earlier versions
  std::map<std::string, SnippetCache> snippet_cache;  // by account scope

  // The complete text of history.json.
  std::string to_json() const;
  // Reads the complete text of history.json; the version and dates are the loader's to check.
  static std::expected<Saved, base::Error> from_json(std::string_view text);
  static Saved new_installation();

  bool operator==(const Saved&) const = default;
};

}  // namespace talvo::history
