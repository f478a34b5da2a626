#pragma once
// The writers of a headless run's frames, off the frame loop's thread: a
// pool of PNG writers (frame dumps, snapshots) and one video writer that
// streams raw frames into ffmpeg. Both are fed through bounded queues, so a
// slow disk or encoder slows the run down instead of filling the memory.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/bounded_queue.h"

namespace kelp::tooling::record {

struct PngJob {
  std::filesystem::path path;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

class FrameWriters {
 public:
  FrameWriters(std::uint32_t width, std::uint32_t height);
  // Joins; an error not taken by `join` is printed as "kelp: " and its text.
  ~FrameWriters();
  FrameWriters(const FrameWriters&) = delete;
  FrameWriters& operator=(const FrameWriters&) = delete;

  // Starts ffmpeg for `path` (its extension picks the codec) at `fps`,
  // replacing an earlier video writer.
  friend std::expected<void, std::string> spawn_video_writer(FrameWriters& writers, const std::string& path,
                                                             double fps);
  // Waits while six jobs are queued; the pool starts with the first job.
  // Each frame carries its own size: a script may resize the window.
  std::expected<void, std::string> send_png(std::filesystem::path path, std::uint32_t width, std::uint32_t height,
                                            std::vector<std::uint8_t> rgba);
  // Waits while three frames are queued; dropped without a video. A frame of
  // another size than the video's is an error.
  std::expected<void, std::string> send_video(std::uint32_t width, std::uint32_t height,
                                              std::vector<std::uint8_t> rgba);
  // Ends both writers and waits for them; the last PNG worker's error in
  // start order, else the video's. A worker that stopped on an exception is
  // reported as such.
  std::expected<void, std::string> join();

 private:
  struct PngPool;
  struct VideoWriter;

  void start_png_pool();

  std::uint32_t width_, height_;
  std::unique_ptr<PngPool> png_;
  std::unique_ptr<VideoWriter> video_;
};

std::expected<void, std::string> spawn_video_writer(FrameWriters& writers, const std::string& path, double fps);

// How many PNG writers a machine gets: its processors, at most four (two
// when the number is unknown).
unsigned png_writer_count(unsigned processors);

}  // namespace kelp::tooling::record
