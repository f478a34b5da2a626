/*
 * Builds a runtime from a spec with defaults for what the test left out, and forwards state access
 * and frames to it. The window owns the runtime until it is released or moved from.
 */
#include "kelp/runtime/testing/bare_window.h"

#include <utility>

#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::testing {

BareWindow::BareWindow(BareSpec spec) {
  // Calling an empty std::function would throw, so a missing view is replaced.
  RootView view = spec.view ? std::move(spec.view) : RootView([](el::StateRef) { return el::El(); });
  std::unique_ptr<AppState> state = spec.state ? std::move(spec.state) : app_state(0);
  std::unique_ptr<text::TextCx> text =
      spec.text ? std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter") : nullptr;
  rt_ = std::make_unique<Runtime>(WindowDescription{}, std::move(view), std::move(state), spec.dark, std::move(text),
                                  spec.width, spec.height, spec.scale, std::move(spec.services));
}

// Defaulted here, where Runtime is complete, because the owning pointer must be able to delete it.
BareWindow::~BareWindow() = default;
BareWindow::BareWindow(BareWindow&&) noexcept = default;
BareWindow& BareWindow::operator=(BareWindow&&) noexcept = default;

window_state::WindowState& BareWindow::state() { return *rt_; }
const window_state::WindowState& BareWindow::state() const { return *rt_; }

void BareWindow::frame(double advance, double paint_advance) { rt_->frame(advance, paint_advance); }

// Leaves the window empty: state, frame and runtime dereference the pointer and must not be called
// afterwards.
std::unique_ptr<Runtime> BareWindow::release() { return std::move(rt_); }

}  // namespace kelp::runtime::testing
