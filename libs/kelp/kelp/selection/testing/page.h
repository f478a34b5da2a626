#pragma once
// A real window for the selection tests: a scope "doc" of three selectable
// texts inside an unkeyed wrapper (repeated `copies` times), a text "lone"
// outside any scope and a button whose press runs `press`. A banner before
// the wrappers moves every key path below them. The window commits through
// the driver and runs whole frames on virtual time.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/el_fwd.h"
#include "kelp/el/handler_args.h"
#include "kelp/window_state/selection_state.h"

namespace kelp::runtime::paint::testing {
struct Window;
}  // namespace kelp::runtime::paint::testing

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection::testing {

struct Page {
  bool banner = false;
  int copies = 1;
  std::vector<std::pair<std::string, std::string>> texts{{"a", "Hello"}, {"b", "World"}, {"c", "Again"}};
  std::string lone = "Lone";
  std::function<void(el::Tx&)> press;
  int notices = 0;  // calls of the scope's selection-change handler
};

el::El page_view(Page& p);

class PageWindow {
 public:
  PageWindow();
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  // The key path of the first node whose own key is `key`.
  std::string path(std::string_view key) const;
  // Changes the page and runs a frame that commits it.
  void recommit(const std::function<void(Page&)>& change);
  void press();
  // One frame of `seconds`.
  void frame(double seconds);
  window_state::SelectionState& state();
  // What the input paths read of the window.
  window_state::WindowState& window();

  Page page;

 private:
  std::unique_ptr<runtime::paint::testing::Window> w_;
};

}  // namespace kelp::selection::testing
