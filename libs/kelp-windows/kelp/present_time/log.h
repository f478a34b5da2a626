#pragma once
// Frame lines of a traced window held back until their frame reached the
// screen: each line waits for its presentation feedback (at most 32 later
// frames, or until the final flush), then gets its present time and its
// distance to the previous present appended, and the lines leave in frame
// order.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelp::present_time {

using Instant = std::chrono::steady_clock::time_point;
// Feedback that arrived: the present request's id and its time, none when
// the frame was not presented.
using Feedback = std::vector<std::pair<std::uint64_t, std::optional<Instant>>>;

struct Pending {};
struct NotPresented {};
using PresentTime = std::variant<Pending, NotPresented, double>;  // double: ms since the log's base

struct PendingLine {
  std::optional<std::uint64_t> present_id;
  PresentTime present = Pending{};
  std::string line;  // the frame's JSON object without its closing brace
  std::uint32_t age = 0;
  bool continuous = true;
};

inline constexpr std::uint32_t kMaxAge = 31;

// Writes one complete line (a line feed follows it); an error is the writer's text.
using LineWriter = std::function<std::expected<void, std::string>(std::string_view)>;

class PresentTimeLog {
 public:
  PresentTimeLog(Instant base, std::function<Feedback()> feedback_source)
      : base_(base), feedback_source_(std::move(feedback_source)) {}

  // Queues the line and writes out what is ready.
  std::expected<void, std::string> push(std::string line, std::optional<std::uint64_t> present_id, bool continuous,
                                        const LineWriter& out);
  // Writes out the ready lines; with `force`, every line.
  std::expected<void, std::string> flush(const LineWriter& out, bool force);
  // Takes the feedback that arrived into the queued lines.
  void poll();
  // A queued line still waits for its present time.
  bool waiting() const;
  // The complete text of a line taken off the queue.
  std::string finish_line(PendingLine line);

  std::size_t queued() const { return queue_.size(); }

 private:
  bool is_waiting(const PendingLine& line) const;

  std::optional<double> previous_present_ms_;
  std::deque<PendingLine> queue_;
  Instant base_;
  std::function<Feedback()> feedback_source_;
};

}  // namespace kelp::present_time
