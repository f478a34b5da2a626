/*
 * Moves frames from the frame loop to worker threads, which save them as PNG files or pipe them to
 * ffmpeg. Senders push into bounded queues; a worker that fails keeps its error and abandons its
 * queue, so that a waiting sender wakes, and the sender then joins to collect the error. For PNGs
 * this happens only when the last worker stops. Joining takes both writers down together, and a
 * later send or spawn builds new ones.
 */
#include "kelp/tooling/record/frame_writers.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "base/available_processors.h"
#include "base/run_program.h"
#include "base/thread_name.h"
#include "kelp/tooling/record/save_png.h"
#include "kelp/tooling/record/video_args.h"

namespace kelp::tooling::record {

struct FrameWriters::PngPool {
  base::BoundedQueue<PngJob> jobs{6};
  std::vector<std::thread> threads;
  std::vector<std::optional<std::string>> errors;  // one per worker, written by it alone
  // Workers that have not stopped yet.
  std::atomic<unsigned> running{0};
};

struct FrameWriters::VideoWriter {
  base::BoundedQueue<std::vector<std::uint8_t>> frames{3};
  std::thread thread;
  std::optional<std::string> error;  // written by the worker before it ends
};

namespace {

// A worker writes jobs until the queue closes or a write fails; the last one
// to stop on a failure lets the sender's waits end.
void png_worker(base::BoundedQueue<PngJob>& jobs, std::optional<std::string>& error, std::atomic<unsigned>& running) {
  try {
    while (std::optional<PngJob> job = jobs.pop()) {
      if (auto saved = save_png(job->path, job->width, job->height, job->rgba); !saved) {
        error = job->path.string() + ": " + saved.error();
        break;
      }
    }
  } catch (...) {
    error = "PNG writer panicked";
  }
  // fetch_sub gives the count before the subtraction, so the last worker to stop sees 1. While
  // others run the queue stays in use, and one worker's failure shows only at the join. A last
  // worker without an error left because the queue was closed, so there is nothing to abandon.
  if (running.fetch_sub(1) == 1 && error) jobs.abandon();
}

// Writes the whole frame, going on after interruptions.
std::optional<std::string> write_frame(int fd, const std::vector<std::uint8_t>& frame) {
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
    if (n > 0) {
      // A pipe may take part of a frame: when 600 of 1000 bytes went through, the next write
      // starts at byte 600 with 400 left.
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return "failed to write whole buffer";
    } else if (errno != EINTR) {
      return base::os_error_text(errno);
    }
  }
  return std::nullopt;
}

// SIGPIPE is held for the worker, so that ffmpeg stopping early gives a write
// error rather than ending the run without its message.
void hold_pipe_signal() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// A write to a closed pipe leaves the blocked SIGPIPE pending. The zero timeout makes sigtimedwait
// return at once, with -1 when none is left, which ends the loop.
void drop_held_pipe_signals() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const timespec none{0, 0};
  while (sigtimedwait(&pipe, nullptr, &none) > 0) {
  }
}

std::optional<std::string> video_worker(base::BoundedQueue<std::vector<std::uint8_t>>& frames,
                                        base::PipedProgram ffmpeg, const std::string& path) {
  base::name_this_thread("kelp-video");
  hold_pipe_signal();
  std::optional<std::string> write_error;
  while (std::optional<std::vector<std::uint8_t>> frame = frames.pop()) {
    write_error = write_frame(ffmpeg.input.get(), *frame);
    if (write_error) break;
  }
  // The queue is given up before the wait for ffmpeg, so that a sender is not held while it ends.
  // Closing the input then gives ffmpeg its end of file; without that it would go on reading and
  // the wait would not return.
  frames.abandon();
  ffmpeg.input.reset();
  drop_held_pipe_signals();
  const auto ended = base::await_end({.pid = ffmpeg.pid});
  if (!ended) return "ffmpeg: " + ended.error().message();
  // A write error counts even when ffmpeg exits with success, since some frame did not reach it
  // whole.
  if (write_error)
    return "ffmpeg stopped reading frames (" + *write_error + "; " + ended->text() + "); see its message above";
  if (!ended->success()) return "ffmpeg failed writing " + path + " (" + ended->text() + ")";
  return std::nullopt;
}

std::expected<void, std::string> make_parent(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name such as "out.mp4" has no parent, so there is no folder to make.
  if (parent.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) return std::unexpected(parent.string() + ": " + ec.message());
  return {};
}

}  // namespace

unsigned png_writer_count(unsigned processors) { return processors == 0 ? 2 : std::min(processors, 4u); }

FrameWriters::FrameWriters(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

FrameWriters::~FrameWriters() {
  // After an explicit join both pointers are null, so an error already returned is not printed
  // again.
  if (auto joined = join(); !joined) std::fprintf(stderr, "kelp: %s\n", joined.error().c_str());
}

std::expected<void, std::string> spawn_video_writer(FrameWriters& writers, const std::string& path, double fps) {
  const auto codec = video_codec(path);
  if (!codec) return std::unexpected(codec.error());
  if (auto parent = make_parent(path); !parent) return parent;
  std::vector<std::string> argv{"ffmpeg"};
  const std::vector<std::string> args = ffmpeg_arguments(*codec, path, writers.width_, writers.height_, fps);
  argv.insert(argv.end(), args.begin(), args.end());
  auto ffmpeg = base::start_program_with_input(argv);
  if (!ffmpeg) {
    const base::ProgramNotStarted* failed = ffmpeg.error().find<base::ProgramNotStarted>();
    // Only a program that was not found gets the installation hint; other failures keep their own
    // text.
    if (failed && failed->code == ENOENT)
      return std::unexpected(
          "--video needs ffmpeg on PATH (macOS: brew install ffmpeg; Debian/Ubuntu: apt install ffmpeg)");
    return std::unexpected("ffmpeg: " + ffmpeg.error().message());
  }
  // Reached once the new ffmpeg has started, so a failed spawn leaves the earlier video writer in
  // place. The join ends the PNG pool as well; the next send_png starts another.
  if (writers.video_) static_cast<void>(writers.join());
  writers.video_ = std::make_unique<FrameWriters::VideoWriter>();
  FrameWriters::VideoWriter& v = *writers.video_;
  // The thread refers to the VideoWriter on the heap, whose address stays the same when join moves
  // the pointer out. The path is copied because the thread may outlive the caller's string.
  v.thread = std::thread([&v, program = std::move(*ffmpeg), path]() mutable {
    try {
      v.error = video_worker(v.frames, std::move(program), path);
    } catch (...) {
      // The exception may have skipped the worker's own abandon, and a sender could then wait on a
      // full queue for good.
      v.frames.abandon();
      v.error = "video writer panicked";
    }
  });
  return {};
}

void FrameWriters::start_png_pool() {
  png_ = std::make_unique<PngPool>();
  const unsigned count = png_writer_count(base::available_processors().value_or(0));
  // Sized and counted before the first thread starts: workers hold references into the vector,
  // which growing it would break, and one that stops early must not take itself for the last.
  png_->errors.resize(count);
  png_->running = count;
  for (unsigned i = 0; i < count; ++i) {
    png_->threads.emplace_back(png_worker, std::ref(png_->jobs), std::ref(png_->errors[i]), std::ref(png_->running));
  }
}

std::expected<void, std::string> FrameWriters::send_png(std::filesystem::path path, std::uint32_t width,
                                                       std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (!png_) start_png_pool();
  // A refused push means the workers have stopped; the join then gives the error that stopped
  // them.
  if (png_->jobs.push({.path = std::move(path), .width = width, .height = height, .rgba = std::move(rgba)})) return {};
  if (auto joined = join(); !joined) return joined;
  return std::unexpected("PNG writers disconnected");
}

std::expected<void, std::string> FrameWriters::send_video(std::uint32_t width, std::uint32_t height,
                                                         std::vector<std::uint8_t> rgba) {
  if (!video_) return {};
  // The encoder was told one frame size; a resized frame would skew every
  // later row of the stream.
  if (width != width_ || height != height_)
    return std::unexpected("--video needs one frame size, but the window changed from " + std::to_string(width_) +
                           "x" + std::to_string(height_) + " to " + std::to_string(width) + "x" +
                           std::to_string(height) + " pixels");
  if (video_->frames.push(std::move(rgba))) return {};
  if (auto joined = join(); !joined) return joined;
  return std::unexpected("video writer disconnected");
}

std::expected<void, std::string> FrameWriters::join() {
  std::optional<std::string> png_error, video_error;
  // Taking the pointer out first makes a second join find nothing and succeed.
  if (std::unique_ptr<PngPool> pool = std::move(png_)) {
    // Closing must come before joining, or idle workers would wait for jobs forever.
    pool->jobs.close();
    for (std::size_t i = 0; i < pool->threads.size(); ++i) {
      pool->threads[i].join();
      // Read after that worker's join, so no lock is needed. Later errors replace earlier ones: if
      // workers 0 and 2 failed, worker 2's is kept.
      if (pool->errors[i]) png_error = pool->errors[i];
    }
  }
  if (std::unique_ptr<VideoWriter> video = std::move(video_)) {
    video->frames.close();
    video->thread.join();
    video_error = video->error;
  }
  if (png_error) return std::unexpected(*png_error);
  if (video_error) return std::unexpected(*video_error);
  return {};
}

}  // namespace kelp::tooling::record
