// How views are written: a view is a plain function from the application's
// state to an `El`, built afresh for every commit by chained builder calls.
// Handlers are written against the application's own state type and change
// it; the next build of the view shows the change.
#include <gtest/gtest.h>

#include "kelp/el/composites.h"
#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// The application's state: plain data, owned by the application.
struct AppState {
  EditState api_key = [] {
    EditState s = EditState::from_text("sk-12345");
    s.set_secure(true);
    return s;
  }();
  std::vector<std::string> words = {"kelp", "talvo"};
  int saves = 0;
};

const Color kInk{0.9f, 0.9f, 0.9f, 1};
const Color kPanel{0.1f, 0.1f, 0.12f, 1};

// A small building block: a pressable label.
El button(std::string label, void (*action)(AppState&, Tx&)) {
  return El::group()
      .padding_x(12)
      .height(28)
      .radius(6)
      .background(kPanel)
      .child(El::text(std::move(label)).color(kInk))
      .on_press(action);  // a "group" with a press handler becomes a "button"
}

// The view: read the state, return the tree.
El settings_view(const AppState& app) {
  return El::column()
      .gap(12)
      .padding(16)
      .child(El::text("API key").text_style(TextStyle{.size = 15, .weight = 600}).color(kInk))
      .child(El::text_input(app.api_key, TextStyle{}).single_line())
      .child(El::group()
                 .gap(8)
                 .child(button(app.api_key.revealed ? "Hide" : "Show",
                               [](AppState& s, Tx& tx) {
                                 s.api_key.revealed ^= 1;
                                 tx.request_commit();  // build the view again
                               }))
                 .child(button("Save", [](AppState& s, Tx&) { ++s.saves; }))
                 .child(key_cap(KeyCapColors{kPanel, kInk}, "Ctrl+S")))
      .children_map(app.words, [](const std::string& w) { return El::text(w).key(w).truncate(); });
}

TEST(ExampleView, BuildPressRebuild) {
  AppState app;
  const El first = settings_view(app);
  ASSERT_EQ(first.children().size(), 5u);
  const El& field = first.children()[1];
  EXPECT_EQ(field.role(), "textbox");
  EXPECT_EQ(field.text_body()->text, "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");  // one bullet per character
  const El& show = first.children()[2].children()[0];
  EXPECT_EQ(show.role(), "button");
  EXPECT_EQ(show.children()[0].text_body()->text, "Show");
  EXPECT_EQ(*first.children()[4].key(), "talvo");

  // The runtime calls handlers with the erased states and the frame's Tx.
  Tx tx;
  const HandlerStates states{StateRef::of(app), std::nullopt};
  show.handlers().on_press(states, tx);
  first.children()[2].children()[1].handlers().on_press(states, tx);
  EXPECT_TRUE(tx.commit);
  EXPECT_EQ(app.saves, 1);

  const El second = settings_view(app);
  EXPECT_EQ(second.children()[1].text_body()->text, "sk-12345");
  EXPECT_EQ(second.children()[2].children()[0].children()[0].text_body()->text, "Hide");
}

}  // namespace
}  // namespace kelp::el
