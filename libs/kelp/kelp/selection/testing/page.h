#pragma once
// A real window for the selection tests: a scope "doc" of three selectable
// texts inside an unkeyed wrapper (repeated `copies` times), a text "lone"
// outside any scope and a button whose press runs `press`. A banner before
// the wrappers moves every key path below them. The window commits through
// the driver and runs whole frames on virtual time.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::selection::testing {

struct Page {
  bool banner = false;
  int copies = 1;
  std::vector<std::pair<std::string, std::string>> texts{{"a", "Hello"}, {"b", "World"}, {"c", "Again"}};
  std::string lone = "Lone";
  std::function<void(el::Tx&)> press;
  int notices = 0;  // calls of the scope's selection-change handler
};

inline el::El selectable(std::string key, std::string text) {
  el::El t = el::El::text(std::move(text)).key(std::move(key));
  t.text_mut().selectable = 1;
  return t;
}

inline el::El page_view(Page& p) {
  using runtime::paint::testing::NoState;
  el::El app = el::El::column().key("app");
  if (p.banner) app = std::move(app).child(el::El().size(300, 10));
  for (int i = 0; i < p.copies; ++i) {
    el::El doc = el::El::column().key("doc").selection_scope();
    doc.handlers_mut().on_selection_change = el::SharedFn<void(el::HS, const el::SelectionChange&, el::Tx&)>(
        [&p](el::HS, const el::SelectionChange&, el::Tx&) { ++p.notices; });
    for (const auto& [key, text] : p.texts) doc = std::move(doc).child(selectable(key, text));
    app = std::move(app).child(el::El::column().child(std::move(doc)));
  }
  return std::move(app)
      .child(selectable("lone", p.lone))
      .child(el::El().key("button").size(60, 20).on_press([&p](NoState&, el::Tx& tx) { p.press(tx); }));
}

struct PageWindow {
  Page page;
  runtime::paint::testing::Window w{[this](el::StateRef) { return page_view(page); }};

  PageWindow() { w.frame(0.0); }
  // The key path of the first node whose own key is `key`.
  std::string path(std::string_view key) const { return w.node(key).key_path; }
  // Changes the page and runs a frame that commits it.
  void recommit(const std::function<void(Page&)>& change) {
    change(page);
    w.rt.needs_commit = true;
    w.frame(0.016);
  }
  void press() {
    w.rt.events.push(runtime::InputEvent(runtime::EventKind::press, path("button")));
    w.frame(0.016);
  }
  SelectionState& state() { return w.rt.selection.state; }
};

}  // namespace kelp::selection::testing
