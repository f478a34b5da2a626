/*
 * Builds a runtime around a small App state and lays out one frame, so that tests can look up
 * committed nodes by key. Either the fixed view or a test's own content describes the window. Both
 * constructors store an App in the runtime, which is what app() relies on. After changing the
 * state, a test calls frame() before it reads the nodes again.
 */
#include "kelp/a11y/testing/window.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/a11y/tree.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::a11y::testing {
namespace {

// The callbacks take the App as an argument instead of capturing this reference, so they act on
// the state they are handed when they run.
el::El view(el::StateRef ref) {
  const App& app = ref.as<App>();
  return el::El::column()
      .key("app")
      .child(el::El().key("ok").label("Save").size(120, 30).on_press([](App& a, el::Tx&) { ++a.saves; }))
      .child(el::El().key("panel").size(200, 40))
      .child(el::El::text(app.greeting).key("greeting"))
      .child(el::El::text_input(app.secret, el::TextStyle{})
                 .key("secret")
                 .single_line()
                 .bind_edit([](App& a) -> el::EditState& { return a.secret; }))
      .child(el::El::text_input(app.note, el::TextStyle{})
                 .key("note")
                 .single_line()
                 .bind_edit([](App& a) -> el::EditState& { return a.note; }));
}

}  // namespace

App::App() : secret(el::EditState::from_text("hunter2")), note(el::EditState::from_text("draft")) {
  secret.set_secure(true);
}

Window::Window()
    : rt_(std::make_unique<runtime::Runtime>(
          runtime::WindowDescription{}, view, runtime::app_state(App{}), false,
          std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320, 200, 1.0f,
          runtime::paint::window_services())) {
  // The first frame runs in the constructor, so node() and id() work on a new window straight
  // away.
  rt_->frame(0.0, 0.0);
}

Window::Window(std::function<el::El(const App&)> content)
    : rt_(std::make_unique<runtime::Runtime>(
          runtime::WindowDescription{},
          [content = std::move(content)](el::StateRef ref) {
            // The outer column keeps the window's 320 by 200 size whatever the content measures.
            return el::El::column().key("app").size(320, 200).child(content(ref.as<App>()));
          },
          runtime::app_state(App{}), false,
          std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320, 200, 1.0f,
          runtime::paint::window_services())) {
  rt_->frame(0.0, 0.0);
}

// Defined here because the header only forward-declares Runtime, and unique_ptr needs the complete
// type to delete it.
Window::~Window() = default;

window_state::WindowState& Window::state() { return *rt_; }
const window_state::WindowState& Window::state() const { return *rt_; }

// The cast is unchecked and holds because both constructors pass app_state(App{}).
App& Window::app() { return static_cast<runtime::AppStateOf<App>&>(*rt_->state).value; }

void Window::frame() { rt_->frame(1.0 / 60, 0.0); }

// Returns the first node with this key and stops the test if there is none. The reference points
// into the runtime's node list, so look it up again after a frame.
const commit::FlatNode& Window::node(std::string_view key) const {
  const auto n = std::ranges::find_if(rt_->nodes, [&](const commit::FlatNode& f) { return f.key == key; });
  if (n == rt_->nodes.end()) base::fatal("no such node");
  return *n;
}

std::uint64_t Window::id(std::string_view key) const { return tree::element_id(node(key).id); }

}  // namespace kelp::a11y::testing
