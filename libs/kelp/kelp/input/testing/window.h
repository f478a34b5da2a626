#pragma once
// A small window for input tests: a runtime with the input service, flat
// nodes placed in the motion scene, hit regions as paint would record them,
// and handlers that write what they hear into one log.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/runtime.h"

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
  // Builds the flat list, the scene slots, the painted index and the hit regions.
  void install(std::vector<NodeSpec> specs);
  // Dispatches queued events (and those they queue) until none is left.
  void drain();
  std::vector<std::string> take_log();
  std::vector<std::string> take_traces();

  // Handlers that append "<what> <key>" to the log.
  el::TxHandler logs(std::string what) const;
  el::BoolTxHandler logs_bool(std::string what) const;

  std::unique_ptr<runtime::Runtime> rt;
  Log log = std::make_shared<std::vector<std::string>>();
  Log traces = std::make_shared<std::vector<std::string>>();
  runtime::Tx pending;
};

}  // namespace kelp::input::testing
