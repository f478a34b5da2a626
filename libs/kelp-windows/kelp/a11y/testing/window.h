#pragma once
// A small committed window for accessibility tests: a pressable "Save"
// button, a panel, a greeting text, a secret field and a note field, laid
// out by the real commit on virtual time; or, for one element's attributes,
// a column keyed "app" that holds what a test builds from the state.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::a11y::testing {

struct App {
  App();
  std::string greeting = "Hello";
  el::EditState secret;  // holds "hunter2", secure
  el::EditState note;    // holds "draft"
  int saves = 0;
  bool open = false;  // an expandable element's state
  int steps = 0;      // the sum of the steps an adjustable element was moved by
};

class Window {
 public:
  Window();
  explicit Window(std::function<el::El(const App&)> content);
  ~Window();
  App& app();
  // Runs one frame of 1/60 s.
  void frame();
  const commit::FlatNode& node(std::string_view key) const;
  // The accessibility id of the element with this own key.
  std::uint64_t id(std::string_view key) const;
  // What the input paths read and change of the window.
  window_state::WindowState& state();
  const window_state::WindowState& state() const;
  // The runtime, to lend to the accessibility functions that take it whole.
  runtime::Runtime& runtime() { return *rt_; }
  const runtime::Runtime& runtime() const { return *rt_; }

 private:
  std::unique_ptr<runtime::Runtime> rt_;
};

}  // namespace kelp::a11y::testing
