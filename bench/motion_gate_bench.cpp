// The motion checks over a long headless run: 600 frames of a window of 300 elements, rows
// of a list that slide, fade, jump, change their text and come and go.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "kelp/motion_gate/check/painted.h"
#include "kelp/motion_gate/check/regions.h"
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

// The same run with every element's painted look recorded (fills that change colour now and
// then, one that blinks) and a picture of the 1280 × 800 window in every frame: 107 × 67
// cells, a new picture every other frame with a strip of cells that changes colour.
MotionRecording painted_recording(std::uint64_t frames, std::size_t tracks) {
  MotionRecording rec = busy_recording(frames, tracks);
  for (std::size_t t = 0; t < rec.tracks.size(); ++t) {
    ElementTrack& track = rec.tracks[t];
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
      const std::uint64_t f = track.samples[i].frame;
      const float shade = t % 9 == 4 && f >= 250 ? 0.6f : 0.2f;
      const float blink = t % 13 == 6 && f == 333 ? 1.0f : 0.0f;
      track.painted[i] = kelp::paint_probe::PaintSample{.fill = {shade, shade + blink * 0.4f, 0.3f, 1},
                                                        .border = {0, 0, 0, 0.2f},
                                                        .text = {1, 1, 1, 1},
                                                        .border_width = 1,
                                                        .index = static_cast<std::uint32_t>(t)};
    }
  }
  const std::uint64_t cols = 107, rows = 67;
  std::shared_ptr<const FrameRaster> last;
  for (std::uint64_t f = 0; f < frames; ++f) {
    if (f % 2 == 0 || !last) {
      auto r = std::make_shared<FrameRaster>(FrameRaster{.cells = {}, .cols = cols, .rows = rows});
      r->cells.assign(cols * rows, {2048, 0, 0});
      const std::uint64_t row = (f / 40) % rows;
      for (std::uint64_t c = 10; c < 30; ++c)
        r->cells[row * cols + c] = {static_cast<std::int16_t>(f % 80 < 40 ? 6000 : 2048), 300, -200};
      last = std::move(r);
    }
    rec.rasters.push_back(last);
  }
  return rec;
}

void BM_PaintedChecks600Frames300Tracks(benchmark::State& state) {
  const MotionRecording rec = painted_recording(600, 300);
  std::size_t found = 0;
  for (auto _ : state) {
    found = check::painted::diff(rec, {}).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(found);
}
BENCHMARK(BM_PaintedChecks600Frames300Tracks)->Unit(benchmark::kMillisecond);

void BM_RegionChecks600Frames1280x800(benchmark::State& state) {
  const MotionRecording rec = painted_recording(600, 300);
  std::size_t found = 0;
  for (auto _ : state) {
    found = check::regions::run(rec, {}, {}).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["findings"] = static_cast<double>(found);
}
BENCHMARK(BM_RegionChecks600Frames1280x800)->Unit(benchmark::kMillisecond);

}  // namespace
