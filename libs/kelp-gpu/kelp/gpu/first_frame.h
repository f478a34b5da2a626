#pragma once
// What the first presented frame of the last run drew, kept in the cache folder beside
// the compiled pipelines. A software driver compiles each pipeline for milliseconds and
// the first frame waits for all of its own: a start that finds the record compiles them
// on the GPU start thread as soon as the device exists, while the window and its first
// layout are still being made. The record only ever saves time: a missing, unreadable or
// unsound one leaves the frame to compile what it needs as it always did, and one written
// by a run that drew other kinds compiles a few pipelines nobody asks for, or misses a
// few that the frame then compiles itself.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/gpu/shaders/pipelines.h"

namespace kelp::gpu {

// Each target format with the kinds drawn into it and whether a layer was composited
// into it, and whether a layer dissolved.
struct FrameNeeds {
  std::vector<shaders::UberPipelines::TargetNeeds> targets;
  bool dissolve = false;
  friend bool operator==(const FrameNeeds&, const FrameNeeds&) = default;
};

// The record's text: a first line naming it, one line for each target
// ("target FORMAT KINDS COMPOSITE": the format's number, the kinds' bits in hexadecimal,
// 0 or 1), then "dissolve 0" or "dissolve 1" as the last line.
std::string encode_frame_needs(const FrameNeeds& needs);
// The needs of a whole, sound record; none for anything else: another first line, a line
// missing or cut short, a colour format unknown here or a depth format, kinds beyond the
// shader's, a format named twice, more targets than a frame draws into, trailing bytes.
std::optional<FrameNeeds> decode_frame_needs(std::string_view text);

// How the record was found: no folder or no file, a sound one, one refused.
enum class RecordStart : std::uint8_t { Empty, Loaded, Refused };

// The record file, in the pipeline cache folder; none while no folder is set.
std::optional<std::filesystem::path> first_frame_path();
struct FirstFrameRecord {
  RecordStart start = RecordStart::Empty;
  std::optional<FrameNeeds> needs;
};
FirstFrameRecord read_first_frame();
// Writes `needs` as the record (whole or not at all) unless the file already holds them;
// false when a folder is set and writing failed.
bool write_first_frame(const FrameNeeds& needs);
// The process's first presented frame: the first call writes its needs, later calls
// (other windows, later frames) do nothing.
void keep_first_frame(const FrameNeeds& needs);

}  // namespace kelp::gpu
