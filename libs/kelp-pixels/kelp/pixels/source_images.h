#pragma once
// The pictures of image elements, read from their sources: a source is a local file,
// named by its path or by a file: address, holding a PNG or JPEG image. Each source is
// read and decoded once, on threads of its own, never on the frame's: until its answer
// is taken the element shows its placeholder (the box without its picture), and a
// source that cannot be read or decoded is remembered as absent, so that painting does
// not retry it every frame. Only regular files are read, opened without blocking and
// up to `largest_image_file` bytes, and pictures are decoded within `picture_limits`;
// any failure to read or decode is a refusal, never an error that leaves the decoding
// thread. An answer wakes the window through the waker it was given, and the next frame
// takes it.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/owned_threads.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/pixels/pixels.h"
#include "kelp/pixels/resample.h"

namespace kelp::pixels {

// The file a source names: the path of a file: address (percent escapes decoded), or
// the source itself when it has no scheme; none for any other address, and for one
// holding a NUL (raw or escaped), which no path holds.
std::optional<std::string> source_path(std::string_view source);

// The most pixels a picture may have: an 8K frame (7680 × 4320) fits, 8192 × 8192 does
// not. A header claiming more is refused before anything is allocated; the largest
// picture is 128 MiB of RGBA.
inline constexpr std::uint64_t largest_picture = std::uint64_t{1} << 25;
// The most scans a JPEG picture may have. libjpeg's standard progressive script has 10
// (6 for grey), and encoders that tune their scripts stay within a few dozen; each scan
// of a file that repeats one thousands of times costs another pass over the picture.
inline constexpr int most_jpeg_scans = 100;
// The most work a JPEG picture may cost, as pixels × scans: 32 scans of the largest
// picture, all 100 of a 10-megapixel one.
inline constexpr std::uint64_t most_jpeg_scan_pixels = largest_picture * 32;
// What libjpeg may hold for a progressive picture's coefficients (2 bytes for each of a
// block's 64, for every component): those of the largest picture in full-resolution
// colour (192 MiB), with room for the rest of the decoder.
inline constexpr long largest_jpeg_buffers = 256L << 20;

// What decoding a picture may cost: the limits above, and sides of at most
// `largest_image`; `cancel`, when set, stops a JPEG being read.
DecodeLimits picture_limits(const std::atomic<bool>* cancel = nullptr);

// A PNG or JPEG image as a shared picture, decoded within `picture_limits`: pictures too
// large are refused from their header, before any pixel is decoded, and JPEGs whose scans
// are too many or too costly while they are read.
std::expected<Pixels, std::string> decode_picture(std::span<const std::uint8_t> bytes,
                                                  const std::atomic<bool>* cancel = nullptr);

// The most threads that read, decode and reduce the pictures of one window.
inline constexpr std::size_t decode_threads = 2;

// The largest image file read, in bytes; a larger one is refused from its size, before
// anything is read. A PNG or JPEG of an 8K picture (128 MiB of RGBA) is well within it
// unless it is noise stored barely compressed; the bound keeps a file that is huge, or
// that grows, from costing more memory and reading time than a picture is worth.
inline constexpr std::size_t largest_image_file = std::size_t{64} << 20;

// The pictures of one window's image elements. Also the window's reducer (see
// resample.h): the copies of large pictures reduced for their display size are made on
// the same threads, before the decodes still queued.
class SourceImages final : public Reducer {
 public:
  SourceImages();
  // Waits for the pictures being decoded; those still queued are dropped.
  ~SourceImages();
  SourceImages(const SourceImages&) = delete;
  SourceImages& operator=(const SourceImages&) = delete;

  // The picture of `source`; none while it is being read and decoded, and when it
  // cannot be. The first call for a source queues it and returns at once.
  std::shared_ptr<const Pixels> load(std::string_view source);
  // Called on a decoding thread after each answer (a picture or a refusal) is ready; the
  // frame it wakes takes the answers. None: nobody is woken.
  void wake_with(std::function<void()> waker);
  // Takes the answers ready since the last call, on the frame's thread before anything
  // is loaded: true when a picture arrived.
  bool take_answers();
  // Sources not loaded since the last call are forgotten, and those of them still
  // queued are not decoded.
  void end_frame();

  // Queues the reduction of `picture` to `level` (from the frame's thread); its answer
  // wakes the window as a decode's does.
  void reduce(const Pixels& picture, std::uint32_t level) override;
  // The reductions made since the last call, for `take_reduction`.
  std::vector<Reduction> take_reductions();
  // Reductions queued whose result has not been taken yet.
  std::size_t reducing() const { return reducing_; }
  std::size_t size() const { return loaded_.size(); }
  // Sources loaded whose answer has not been taken yet.
  std::size_t waiting() const;
  // Why `source` shows no picture; none while it is waiting, when it has one, or when
  // it was not loaded.
  std::optional<std::string> refusal(std::string_view source) const;

  struct Decodes;  // what the decoding threads share with the frame's

 private:
  struct Loaded {
    std::shared_ptr<const Pixels> picture;
    std::string refusal;
    std::uint64_t job = 0;  // the decode it waits for; 0: answered
    bool used = true;
  };
  std::unordered_map<std::string, Loaded> loaded_;
  std::size_t reducing_ = 0;
  std::shared_ptr<Decodes> decodes_;
  base::OwnedThreads threads_{"kelp-pictures"};
};

}  // namespace kelp::pixels
