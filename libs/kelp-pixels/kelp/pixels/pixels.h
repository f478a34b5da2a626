#pragma once
// Pixels: kelp's shared RGBA8 image. Any thread may replace the picture while
// the interface keeps drawing it; copies of the handle share one image, which
// is told apart by a process-unique id and a version that grows with every
// replacement.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelp::pixels {

struct PixelData {
  std::vector<std::uint8_t> rgba;  // rows top to bottom, width * 4 bytes each
  std::uint64_t version = 0;
  std::shared_ptr<const void> cache;  // derived data, dropped with every change
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Wakes the thread that shows an image when it changes.
class ChangeSignal {
 public:
  using Waker = std::function<void()>;
  ChangeSignal();
  std::uint64_t id() const { return id_; }
  // Kept weakly: a waker that is gone is skipped.
  void subscribe(const std::shared_ptr<Waker>& waker);
  void wake_first_live();

 private:
  std::uint64_t id_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<Waker>> subscribers_;
};

class Pixels {
 public:
  // A new, empty image (0 x 0, version 0) with the next id.
  Pixels();

  // Replaces the picture; `rgba` must hold exactly width * height pixels.
  void set(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);
  std::pair<std::uint32_t, std::uint32_t> size() const;
  // (id, version): tells whether the picture changed.
  std::pair<std::uint64_t, std::uint64_t> key() const;
  std::uint64_t id() const { return id_; }
  ChangeSignal& signal() const { return *signal_; }

  // The locked data, for readers that copy it.
  struct Locked {
    std::unique_lock<std::mutex> lock;
    const PixelData& data;
  };
  Locked lock() const;

 private:
  struct Shared {
    std::mutex mutex;
    PixelData data;
  };
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<ChangeSignal> signal_;
  std::uint64_t id_;
};

}  // namespace kelp::pixels
