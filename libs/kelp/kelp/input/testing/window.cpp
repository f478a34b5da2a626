/*
 * Wires a runtime on the minimal services to the input service and to a timing service that stores
 * interaction lines, then lets a test put hand-made nodes in place of the empty view's. `install`
 * fills the node list, the scene and the painted regions together, and `drain` runs queued events
 * with the one shared `pending`. Both logs are shared vectors, so handlers and tracer write where
 * the window reads.
 */
#include "kelp/input/testing/window.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/dispatch/dispatch.h"
#include "kelp/services/input_service.h"
#include "kelp/runtime/frame/timers.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/services_minimal.h"
#include "kelp/text/text_cx.h"

namespace kelp::input::testing {
namespace {

// Keeps every interaction-log line, as tracing does.
class Tracing final : public runtime::MinimalTiming {
 public:
  explicit Tracing(Log lines) : lines_(std::move(lines)) {}
  void log_interaction(window_state::WindowState&, std::string_view line) override { lines_->emplace_back(line); }

 private:
  Log lines_;
};

}  // namespace

TestWindow::TestWindow(float width, float height) {
  runtime::Services services = runtime::minimal_services();
  services.input = services::input_service();
  services.timing = std::make_unique<Tracing>(traces);
  rt_ = std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                          runtime::app_state(0), true, nullptr, width, height, 1.0f,
                                          std::move(services));
}

// Defaulted here because destroying the unique_ptr needs the complete Runtime, which the header
// only declares.
TestWindow::~TestWindow() = default;
TestWindow::TestWindow(TestWindow&&) noexcept = default;
TestWindow& TestWindow::operator=(TestWindow&&) noexcept = default;

window_state::WindowState& TestWindow::state() { return *rt_; }
const window_state::WindowState& TestWindow::state() const { return *rt_; }
// Leaves `rt_` null: `state`, `frame`, `drain` and whatever else reaches the runtime must not be
// called afterwards.
std::unique_ptr<runtime::Runtime> TestWindow::release_runtime() { return std::move(rt_); }

void TestWindow::install(std::vector<NodeSpec> specs) {
  commit::FlatList nodes;
  window_state::PaintedInput& painted = rt_->input.painted;
  painted = {};
  for (NodeSpec& s : specs) {
    commit::FlatNode n;
    n.key_path = s.key;
    // The id comes from the key alone, so a key installed again keeps its scene slot, and keys
    // must be unique within one call.
    n.id = std::hash<std::string>{}(s.key);
    n.parent = s.parent;
    n.rect = s.rect;
    n.handlers = el::Rc<el::Handlers>::make(std::move(s.handlers));
    painted.index[n.id] = static_cast<std::uint32_t>(nodes.size());
    if (s.region) painted.hit_regions.push_back({.id = n.id, .rect = s.rect});
    if (!rt_->motion->slot_of(n.id)) rt_->motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
    nodes.push_back(std::move(n));
  }
  rt_->nodes = std::move(nodes);
}

void TestWindow::frame(double advance, double paint_advance) { rt_->frame(advance, paint_advance); }

void TestWindow::fire_timers() { runtime::fire_timers(*rt_); }

void TestWindow::drain() {
  // A batch is taken out before it is dispatched; what its handlers queue is picked up by the next
  // pass.
  while (!rt_->events.empty()) {
    for (runtime::QueuedEvent& q : rt_->events.take()) dispatch::dispatch(*rt_, q.event, pending);
  }
}

// Empties the shared vector in place, so handlers made earlier go on writing to the same log.
std::vector<std::string> TestWindow::take_log() { return std::exchange(*log, {}); }
std::vector<std::string> TestWindow::take_traces() { return std::exchange(*traces, {}); }

el::TxHandler TestWindow::logs(std::string what) const {
  return el::TxHandler([log = log, what](const el::HandlerStates&, el::Tx&) { log->push_back(what); });
}

el::BoolTxHandler TestWindow::logs_bool(std::string what) const {
  return el::BoolTxHandler([log = log, what](const el::HandlerStates&, bool on, el::Tx&) {
    log->push_back(what + (on ? " on" : " off"));
  });
}

}  // namespace kelp::input::testing
