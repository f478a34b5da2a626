#pragma once
// A small committed window for accessibility tests: a pressable "Save"
// button, a panel, a greeting text and a secret field, laid out by the real
// commit on virtual time.

#include <memory>
#include <string>
#include <string_view>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/runtime.h"

namespace kelp::a11y::testing {

struct App {
  std::string greeting = "Hello";
  std::string secret = "hunter2";
  int saves = 0;
};

class Window {
 public:
  Window();
  App& app();
  // Runs one frame of 1/60 s.
  void frame();
  const commit::FlatNode& node(std::string_view key) const;
  // The accessibility id of the element with this own key.
  std::uint64_t id(std::string_view key) const;

  std::unique_ptr<runtime::Runtime> rt;
};

}  // namespace kelp::a11y::testing
