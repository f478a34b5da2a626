#pragma once
// A media file opened with FFmpeg's libraries: what its best stream tells of
// the timeline, and the pictures of a video stream decoded on request as the
// renderer's BGRA frames. Frames asked for in order are decoded straight on;
// a frame behind the last one, or far ahead of it, seeks first.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "kelp/draw/native_surface.h"

namespace kelp::video {

struct MediaFacts {
  double length = 0;          // seconds
  double frame_interval = 0;  // seconds per frame
  std::optional<double> duration;
  std::optional<std::array<std::uint32_t, 2>> size;  // width, height of a video
};

// An audio stream decoded whole, mixed to mono.
struct DecodedAudio {
  std::uint32_t rate = 0;  // samples per second
  std::vector<float> samples;
};

class Decoder {
 public:
  // Opens the file's best video stream (`audio`: its best audio stream).
  static std::expected<std::unique_ptr<Decoder>, base::Error> open(const std::filesystem::path& path, bool audio);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  const MediaFacts& facts() const { return facts_; }
  // The picture shown at frame `index` (the last one past the end).
  std::expected<draw::VideoFrame, base::Error> frame(std::uint64_t index);
  // Every sample of an audio stream from its start, each frame's channels averaged.
  std::expected<DecodedAudio, base::Error> audio();

 private:
  struct Handles;
  explicit Decoder(std::unique_ptr<Handles> handles, MediaFacts facts);
  std::expected<void, base::Error> seek_before(std::uint64_t index);
  // Reads the stream's next packet into the decoder (at the end: the drain); 0 or an FFmpeg error.
  int send_next_packet();
  // Decodes on until a picture at or after `index`; the picture's index.
  std::expected<std::int64_t, base::Error> decode_until(std::uint64_t index);
  draw::VideoFrame convert() const;

  std::unique_ptr<Handles> h_;
  MediaFacts facts_;
  std::optional<std::int64_t> decoded_;  // index of the picture in the frame buffer
  bool drained_ = false;                 // the stream's end was reached
};

}  // namespace kelp::video
