#pragma once
// The audio of recent dictations, kept for one day in "recordings" of the data
// folder as one Ogg Opus file per history entry id, so that a transcript can be
// reported with its recording. Clears, saves and expiry passes are serialised
// by one process-wide lock; a save made before a clear never lands after it.
// A folder that is a symbolic link or belongs to another user is never
// touched (and is reported once on standard error); within the folder only
// regular files named as recordings are ever removed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "recordings/recorded_audio.h"

namespace talvo::recordings {

inline constexpr std::chrono::seconds kKeepFor{86400};
inline constexpr std::chrono::seconds kCleanerPeriod{600};

// Deletes the folder with everything in it; every error is ignored.
void clear_recordings();
// Advanced by every clear; a saver captures it when its job is made.
std::uint64_t recordings_generation();
// Writes the audio (WAV is encoded first) as the recording of `id`, unless a
// clear happened since `generation` was captured; then removes expired files.
std::expected<void, base::Error> save_recording(const RecordedAudio& audio, std::string_view id,
                                                std::uint64_t generation);
// The bytes of a recording that exists and is younger than one day.
std::optional<std::string> read_recording(std::string_view id);
// Removes one recording; every error is ignored.
void delete_recording(std::string_view id);
// Deletes every expired recording of the folder.
void expire_recordings();

// The folder, when the data folder is known.
std::optional<std::filesystem::path> recordings_dir();
// The file name of a recording id: its UUID in lower-case hyphenated form and ".opus".
std::optional<std::string> recording_file_name(std::string_view id);

}  // namespace talvo::recordings
