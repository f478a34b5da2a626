#pragma once
// A small window for input tests: a runtime with the input service, flat
// nodes placed in the motion scene, hit regions as paint would record them,
// and handlers that write what they hear into one log.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::input::testing {

using Log = std::shared_ptr<std::vector<std::string>>;

struct NodeSpec {
  std::string key;
  std::optional<std::uint32_t> parent;
  commit::Rect rect;
  el::Handlers handlers;
  bool region = true;  // paint records a hit region for it
};

class TestWindow {
 public:
  explicit TestWindow(float width = 400.0f, float height = 300.0f);
  ~TestWindow();
  TestWindow(TestWindow&&) noexcept;
  TestWindow& operator=(TestWindow&&) noexcept;
  // Builds the flat list, the scene slots, the painted index and the hit regions.
  void install(std::vector<NodeSpec> specs);
  // One real runtime frame: `advance` seconds of clock, `paint_advance` of paint.
  void frame(double advance, double paint_advance);
  // Delivers the delayed hovers and the held press due at the clock, as a frame does.
  void fire_timers();
  // Dispatches queued events (and those they queue) until none is left.
  void drain();
  std::vector<std::string> take_log();
  std::vector<std::string> take_traces();

  // Handlers that append "<what> <key>" to the log.
  el::TxHandler logs(std::string what) const;
  el::BoolTxHandler logs_bool(std::string what) const;

  // What the input paths read and change of the window; the runtime itself,
  // to lend to what takes it whole.
  window_state::WindowState& state();
  const window_state::WindowState& state() const;
  runtime::Runtime& runtime() { return *rt_; }
  // Hands the runtime over to a test that goes on without the window.
  std::unique_ptr<runtime::Runtime> release_runtime();

  Log log = std::make_shared<std::vector<std::string>>();
  Log traces = std::make_shared<std::vector<std::string>>();
  runtime::Tx pending;

 private:
  std::unique_ptr<runtime::Runtime> rt_;
};

}  // namespace kelp::input::testing
