// The motion checks over a long headless run: 600 frames of a window of 300 elements, rows
// of a list that slide, fade, jump, change their text and come and go.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "kelp/motion_gate/check/run.h"
#include "kelp/motion_gate/recording.h"

namespace {

using namespace kelp::motion_gate;

// 0 before `from`, 1 after `from + span`, eased between.
float eased(std::uint64_t f, std::uint64_t from, std::uint64_t span) {
  if (f <= from) return 0;
  if (f >= from + span) return 1;
  const float t = static_cast<float>(f - from) / static_cast<float>(span);
  return t * t * (3 - 2 * t);
}

MotionRecording busy_recording(std::uint64_t frames, std::size_t tracks) {
  MotionRecording rec{.viewport = {1280, 800}, .fps = 60, .frame_count = frames};
  const std::size_t per_row = 3;
  for (std::size_t t = 0; t < tracks; ++t) {
    const bool row = t % per_row == 0;
    ElementTrack track{.parent = t == 0 ? std::nullopt : std::optional<std::size_t>(row ? 0 : t - t % per_row),
                       .key = t == 0 ? "/app" : "/app/list/#" + std::to_string(t / per_row) + (row ? "" : "/cell" + std::to_string(t % per_row))};
    const float base_y = 20.0f + 24.0f * static_cast<float>(t / per_row % 30);
    for (std::uint64_t f = 0; f < frames; ++f) {
      // Some elements go away for a few frames, some glide there and back, some jump,
      // some fade out and in again.
      if (t % 17 == 5 && f % 200 >= 120 && f % 200 < 124) continue;
      const float glide = t % 5 == 1 ? 40.0f * (eased(f, 100, 30) - eased(f, 300, 30)) : 0.0f;
      const float jump = t % 11 == 3 && f % 90 >= 45 ? 30.0f : 0.0f;
      const float y = base_y + glide + jump;
      const float opacity = t % 7 == 2 ? 1.0f - 0.7f * (eased(f, 200, 10) - eased(f, 400, 10)) : 1.0f;
      const Box r{static_cast<float>(t % per_row) * 300.0f, y, 280, 22};
      track.samples.push_back({.frame = f, .rect = r, .vis = r, .opacity = opacity, .loop_phase = NAN, .flags = 128});
      track.painted.emplace_back();
      if (f % 60 == 0 && t % 4 == 0) track.texts.emplace_back(f, "row " + std::to_string(t) + " at " + std::to_string(f / 60));
    }
    if (!track.texts.empty()) track.first_text = track.texts.front().second;
    rec.key_index[track.key] = rec.tracks.size();
    rec.tracks.push_back(std::move(track));
  }
  for (std::uint64_t f = 30; f < frames; f += 150) rec.kicks.push_back({.frame = f, .label = "script"});
  rec.animating.assign(frames, true);
  rec.commits.assign(frames, {});
  rec.instant.assign(frames, false);
  return rec;
}

void BM_CheckPass600Frames300Tracks(benchmark::State& state) {
  const MotionRecording rec = busy_recording(600, 300);
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<Finding> findings = check::run(rec);
    found = findings.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(found);
}
BENCHMARK(BM_CheckPass600Frames300Tracks)->Unit(benchmark::kMillisecond);

}  // namespace
