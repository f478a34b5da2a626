// A password field shown in the clear that leaves the window is hidden again before its
// leaving copy is drawn: the copy shows the field's own mask, one bullet for each
// character as the field itself shows when hidden, and none of the plain text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/el/text_body.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

bool field_shown = true;
bool field_revealed = true;

el::El login_view(el::StateRef) {
  el::El app = el::El::column().key("app").size(320, 200).padding(20);
  if (!field_shown) return app;
  el::EditState state = el::EditState::from_text("hunter2");
  state.set_secure(true);
  state.revealed = field_revealed;
  return std::move(app).child(el::El::text_input(std::move(state), {}).key("pw").single_line().size(200, 30));
}

// The text the window's node keyed "pw" shows; none when no such node is left.
std::optional<std::string> shown_text(const Window& w) {
  for (const commit::FlatNode& n : w.rt.nodes) {
    if (n.key == "pw" && n.text) return n.text->text;
  }
  return std::nullopt;
}

std::string bullets(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\u2022";
  return out;
}

TEST(LeavingSecret, AFieldShownInTheClearLeavesShowingItsOwnMask) {
  struct Case {
    const char* name;
    bool revealed;
  };
  for (const Case& c : {Case{"shown in the clear", true}, Case{"hidden", false}}) {
    SCOPED_TRACE(c.name);
    field_shown = true;
    field_revealed = c.revealed;
    Window w(login_view);
    w.frame(0.1);
    w.frame(0.1);
    ASSERT_EQ(shown_text(w), c.revealed ? std::string("hunter2") : bullets(7));
    field_shown = false;
    w.commit_next_frame();
    w.frame(0.01);
    // The field left the view; its copy stays while it plays its exit.
    ASSERT_TRUE(shown_text(w).has_value()) << "the leaving copy is drawn";
    EXPECT_EQ(shown_text(w), bullets(7));
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
