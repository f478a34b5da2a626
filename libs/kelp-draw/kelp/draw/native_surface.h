#pragma once
// A rectangle whose pixels come from a producer outside the element tree (decoded video):
// the frame it shows, the renderer's verdict on it, and the timing notes of frames that
// drew it. Shared by the producer, the display lists that place it, the renderer and the
// timing callbacks; one lock guards every field and observers run outside it.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelp::video {
class Player;
}

namespace kelp::draw {

enum class FrameFormat : std::uint8_t { Bgra = 0, Nv12 = 1, Nv12Full = 2 };
// The matrix that turns an NV12 frame's luma and chroma into colour.
enum class YuvMatrix : std::uint8_t { Bt601, Bt709 };
// The curve a frame's stored values are encoded with.
enum class TransferCurve : std::uint8_t { Srgb, Bt709 };

// A frame as the producer hands it over.
struct VideoFrame {
  std::vector<std::uint8_t> plane0;
  std::vector<std::uint8_t> plane1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  YuvMatrix matrix = YuvMatrix::Bt601;  // NV12 only
  TransferCurve transfer = TransferCurve::Srgb;
  FrameFormat format = FrameFormat::Bgra;
  // Set when accepted.
  std::uint64_t id = 0;
  std::array<std::int8_t, 4> orientation{1, 0, 0, 1};  // rows (a, b), (c, d): displayed -> stored
};

struct SurfaceTiming {
  std::optional<double> gpu_begin;  // seconds on the GPU timestamp clock
  std::optional<double> gpu_end;
  std::chrono::steady_clock::time_point submitted;
  std::optional<std::chrono::steady_clock::time_point> completed;
  std::uint64_t frame_id = 0;
};

// The renderer's text when a frame is larger than the device can hold.
inline constexpr const char* VIDEO_TOO_LARGE = "video dimensions exceed this GPU device's texture limit";

class NativeSurface {
 public:
  using FrameObserver = std::shared_ptr<std::function<void()>>;
  using TimingObserver = std::shared_ptr<std::function<void(const SurfaceTiming&)>>;

  // Checks the frame and makes it current; the error text leaves the surface unchanged.
  std::expected<void, std::string> push_frame(VideoFrame frame, std::uint64_t id);
  std::shared_ptr<video::Player> current() const;
  void note_timing(const SurfaceTiming& timing);

  // The renderer's one locked read, and its verdict.
  struct Shown {
    std::shared_ptr<const VideoFrame> frame;
    bool mirrored = false;
  };
  Shown shown() const;
  void set_error(std::optional<std::string> error);

  // The owner's side.
  void set_player(std::shared_ptr<video::Player> player);
  void set_mirrored(bool mirrored);
  void set_frame_observer(FrameObserver observer);
  void set_timing_observer(TimingObserver observer);
  std::optional<std::string> error() const;
  std::optional<SurfaceTiming> latest_timing() const;
  std::uint64_t submitted_count() const;
  std::uint64_t completed_count() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const VideoFrame> frame_;
  std::optional<SurfaceTiming> latest_;
  std::optional<std::string> error_;
  FrameObserver frame_observer_;
  TimingObserver timing_observer_;
  std::uint64_t submitted_ = 0;
  std::uint64_t completed_ = 0;
  std::shared_ptr<video::Player> player_;
  bool mirrored_ = false;
};

}  // namespace kelp::draw
