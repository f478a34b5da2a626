#pragma once
// Media files for the players' and recorders' tests, made and read by the
// system's own tools: ffmpeg writes test videos, soxi reads WAV headers back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_program.h"

namespace kelp::video::testing {

// The standard output of a program that must succeed.
inline std::string run_tool(std::vector<std::string> argv) {
  const auto ran = base::run_program({.argv = std::move(argv),
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = true,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2)});
  if (!ran) {
    ADD_FAILURE() << ran.error().message();
    return {};
  }
  EXPECT_TRUE(ran->status && ran->status->success()) << ran->err;
  return ran->out;
}

// What soxi says of a file: `field` is "-s" (samples), "-r" (rate), "-c" (channels), "-b" (bits), "-D" (seconds).
inline std::string soxi(const std::filesystem::path& wav, const std::string& field) {
  std::string out = run_tool({"soxi", field, wav.string()});
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A video of `colours` (ffmpeg colour names or 0xRRGGBB), each shown for
// `seconds_each` at `fps`, `width` x `height` pixels, in H.264 within MP4.
inline void write_colour_video(const std::filesystem::path& path, const std::vector<std::string>& colours, int fps,
                               double seconds_each, int width = 64, int height = 36) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
  std::string filter;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    argv.insert(argv.end(), {"-f", "lavfi", "-i",
                             "color=c=" + colours[i] + ":s=" + std::to_string(width) + "x" + std::to_string(height) +
                                 ":r=" + std::to_string(fps) + ":d=" + std::to_string(seconds_each)});
    filter += "[" + std::to_string(i) + ":v]";
  }
  filter += "concat=n=" + std::to_string(colours.size()) + ":v=1:a=0[v]";
  argv.insert(argv.end(), {"-filter_complex", filter, "-map", "[v]", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                           "-g", "5", path.string()});
  run_tool(std::move(argv));
}

// A mono tone of `seconds` as an Ogg Vorbis or WAV file, by the file's suffix.
inline void write_tone(const std::filesystem::path& path, double seconds) {
  run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds),
            path.string()});
}

}  // namespace kelp::video::testing
