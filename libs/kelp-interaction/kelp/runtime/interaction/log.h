#pragma once
// The runtime's interaction log: one-line traces of what input did (a press,
// a key the window took, a key release), written while tracing is on and
// taken out whole by the tooling's frame trace. It is bounded: a push that
// finds the log full first drops the oldest half, so a push never costs more
// than one block move however long the log has been filling.

#include <cstddef>
#include <string>
#include <vector>

namespace kelp::runtime::interaction {

class InteractionLog {
 public:
  static constexpr std::size_t kMaxLines = 512;
  static constexpr std::size_t kDropped = 256;  // oldest lines dropped by a push into a full log

  // Appends `line`; a log holding kMaxLines or more first drops its oldest
  // kDropped lines, the rest keeping their order.
  void push(std::string line);

  // Every line, oldest first, leaving the log empty.
  std::vector<std::string> take();

  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace kelp::runtime::interaction
