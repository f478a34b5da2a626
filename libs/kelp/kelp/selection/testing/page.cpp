/*
 * Builds the selection tests' element tree from a Page and runs it in a window. The view reads the
 * live Page by reference, so a changed field shows once a frame rebuilds the view; a press is
 * queued as an event before the frame that handles it.
 */
#include "kelp/selection/testing/page.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::selection::testing {
namespace {

el::El selectable(std::string key, std::string text) {
  el::El t = el::El::text(std::move(text)).key(std::move(key));
  t.text_mut().selectable = 1;
  return t;
}

}  // namespace

el::El page_view(Page& p) {
  using runtime::paint::testing::NoState;
  el::El app = el::El::column().key("app");
  if (p.banner) app = std::move(app).child(el::El().size(300, 10));
  for (int i = 0; i < p.copies; ++i) {
    el::El doc = el::El::column().key("doc").selection_scope();
    doc.handlers_mut().on_selection_change = el::SharedFn<void(el::HS, const el::SelectionChange&, el::Tx&)>(
        [&p](el::HS, const el::SelectionChange&, el::Tx&) { ++p.notices; });
    for (const auto& [key, text] : p.texts) doc = std::move(doc).child(selectable(key, text));
    // Copies repeat the same keys; the unkeyed wrapper's position keeps their key paths apart.
    app = std::move(app).child(el::El::column().child(std::move(doc)));
  }
  // Set p.press before pressing the button: calling an empty std::function throws.
  return std::move(app)
      .child(selectable("lone", p.lone))
      .child(el::El().key("button").size(60, 20).on_press([&p](NoState&, el::Tx& tx) { p.press(tx); }));
}

PageWindow::PageWindow()
    : w_(std::make_unique<runtime::paint::testing::Window>([this](el::StateRef) { return page_view(page); })) {
  // page is declared before w_, so it is ready before the view reads it and outlives the window.
  w_->frame(0.0);
}

// Defined here because unique_ptr needs the complete Window type to delete it.
PageWindow::~PageWindow() = default;

std::string PageWindow::path(std::string_view key) const { return w_->node(key).key_path; }

void PageWindow::recommit(const std::function<void(Page&)>& change) {
  change(page);
  w_->rt.needs_commit = true;
  w_->frame(0.016);
}

void PageWindow::press() {
  w_->rt.events.push(runtime::InputEvent(runtime::EventKind::press, path("button")));
  w_->frame(0.016);
}

void PageWindow::frame(double seconds) { w_->frame(seconds); }

window_state::SelectionState& PageWindow::state() { return w_->rt.selection.state; }

window_state::WindowState& PageWindow::window() { return w_->rt; }

}  // namespace kelp::selection::testing
