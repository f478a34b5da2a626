#pragma once
// The rewind tape: a rolling record of where a window's named elements were
// and how opaque they were, frame by frame. Each frame stores only what
// changed since the frame before, as words over a base state, so the recent
// past of a window can be played back from the oldest retained frame. The tape
// keeps no more than its time window and its byte budget allow, and always
// at least the newest frame.
//
// An entry is a header word, node number × 32 + a five-bit mask of the values
// that changed, followed by those values in bit order; a mask of 0 says the
// node was recorded in the frame before and not in this one.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/poison_lock.h"

namespace kelp::rewind {

// x, y, width, height in hundredths of a point and the opacity in thousandths.
using TapeValues = std::array<std::int32_t, 5>;

// What a node looked like at the start of the oldest retained frame.
struct TapeBase {
  bool present = false;
  TapeValues values{};
  bool operator==(const TapeBase&) const = default;
};

struct TapeFrame {
  double time = 0;
  std::uint32_t word_count = 0;
  bool operator==(const TapeFrame&) const = default;
};

// The stamp after `stamp`: from the last value back to 1, so 0 stays "never".
std::uint32_t next_stamp(std::uint32_t stamp);

// A node's rectangle in points and its opacity, in the tape's fixed point:
// rounded half away from zero, saturated to 32 bits, NaN as 0.
TapeValues tape_values(float x, float y, float width, float height, float opacity);

class Tape {
 public:
  // Keeps `window` seconds of frames within `budget` accounted bytes.
  Tape(double window, std::uint64_t budget) : window_(window), budget_(budget) {}

  void begin_frame(double time, std::array<float, 2> viewport);
  // Records one node of the open frame. `label` names a node seen for the
  // first time; a node recorded twice in one frame keeps its first record.
  void record(std::uint64_t id, std::string_view label, const TapeValues& values);
  // Closes the open frame (vanish entries, the frame record) and trims the
  // oldest frames. Without an open frame it does nothing.
  void end_frame();

  bool paused = false;

  const std::vector<std::string>& names() const { return names_; }
  const std::deque<TapeFrame>& frames() const { return frames_; }
  const std::deque<std::uint32_t>& words() const { return words_; }
  const std::vector<TapeBase>& base() const { return base_; }
  std::array<float, 2> viewport() const { return viewport_; }
  // The size the budget is held against: frames, words, labels and nodes.
  std::uint64_t accounted_bytes() const;

 private:
  struct Open {
    double time = 0;
    std::uint64_t word_start = 0;
  };
  void trim(double now);
  void drop_oldest();

  std::optional<Open> open_;
  std::vector<std::string> names_;
  std::uint64_t name_bytes_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> index_;
  std::vector<TapeValues> last_;
  std::vector<std::uint32_t> stamp_;
  std::vector<TapeBase> base_;
  std::vector<std::uint32_t> previous_seen_, current_seen_;
  std::deque<TapeFrame> frames_;
  std::deque<std::uint32_t> words_;
  double window_ = 0;
  std::uint64_t budget_ = 0;
  std::array<float, 2> viewport_{};
  std::uint32_t current_stamp_ = 0;
};

// The tape as a window's runtime and its readers share it.
using SharedTape = std::shared_ptr<base::PoisonLock<Tape>>;

}  // namespace kelp::rewind
