// What the window host asks of the platform's input method: allowed only for
// a focused window with a caret area and a field that is not secure.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/windows/window/input_method.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/fields/testing/field_tree.h"
#include "kelp/keys/focus.h"

namespace kelp::windows {
namespace {

using fields::testing::FieldSetup;
using fields::testing::edit_of;
using fields::testing::field_tree;

// input_method_wanted hands the area through unchanged, so these numbers matter only for equality;
// permission depends on whether an area is present.
constexpr std::array<float, 4> kArea{10, 20, 2, 16};

// The first row meets every condition, and each later row breaks just one of them, so a failing
// row points at the condition that was lost.
TEST(InputMethodHost, AllowedOnlyForAFocusedWindowWithAnAreaAndNoSecret) {
  struct Case {
    const char* name;
    FieldSetup setup;
    bool app_secure;  // the application's own state turned secure
    bool window_focused;
    std::optional<std::array<float, 4>> area;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"a plain focused field", {}, false, true, kArea, true},
      {"the window does not have the focus", {}, false, false, kArea, false},
      {"no caret area was painted", {}, false, true, std::nullopt, false},
      {"a field the view declares secure", {.secure = true}, false, true, kArea, false},
      {"a field whose application state is secure", {}, true, true, kArea, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys::testing::KeyTree t = field_tree(c.setup, edit_of("abc", 3, 3));
    // Set after the tree is built and with the view's own secure flag still off, so this row
    // passes only if the application's state is consulted as well as the view's declaration.
    if (c.app_secure) fields::testing::app(t).field.set_secure(true);
    t.state().key_state.focus.ime_cursor_area = c.area;
    const InputMethodWanted w = input_method_wanted(t.state(), c.window_focused);
    EXPECT_EQ(w.allowed, c.allowed);
    // The area is expected back even in rows that refuse input: only the permission is gated, and
    // the host may still send a new position while input is off.
    EXPECT_EQ(w.area, c.area);
  }
}

TEST(InputMethodHost, AFocusChangeAsksForOneRefreshAndDropsTheArea) {
  keys::testing::KeyTree t = field_tree({}, edit_of("abc", 3, 3));
  // Building the tree may already have raised a refresh flag. Taking it here, with the result
  // ignored, gives the checks below a known start.
  take_input_method_refresh(t.state());
  t.state().key_state.focus.ime_cursor_area = kArea;
  // Setting a caret area raises no refresh by itself; a moved caret must not restart a
  // composition.
  EXPECT_FALSE(take_input_method_refresh(t.state()));
  focus::set_focus(t.state(), std::string("app/ok"), false);
  EXPECT_FALSE(t.state().key_state.focus.ime_cursor_area);
  EXPECT_TRUE(take_input_method_refresh(t.state()));
  // The take above cleared the flags, so one focus change leads to a single off-and-on cycle of
  // the input method.
  EXPECT_FALSE(take_input_method_refresh(t.state()));
}

TEST(InputMethodHost, PlatformEventsBecomeTheRuntimesEvents) {
  struct Case {
    const char* name;
    platform::ImeEvent in;
    std::optional<input::ImeEvent> out;
  };
  using input::ImeKind;
  // The cursor pair counts bytes: 3 is past the two characters of the first text but is where its
  // first character ends in UTF-8. The conversion narrows the integer type and leaves the numbers
  // as they are.
  const std::vector<Case> cases = {
      {"a pre-edit keeps its cursor", platform::ImePreedit{.text = "かな", .cursor = std::pair<std::size_t, std::size_t>{0, 3}},
       input::ImeEvent{.kind = ImeKind::preedit, .text = "かな", .range = std::pair{0u, 3u}}},
      {"a pre-edit without a cursor", platform::ImePreedit{.text = "k", .cursor = std::nullopt},
       input::ImeEvent{.kind = ImeKind::preedit, .text = "k", .range = std::nullopt}},
      {"a commit", platform::ImeCommit{.text = "漢"},
       input::ImeEvent{.kind = ImeKind::commit, .text = "漢", .range = std::nullopt}},
      {"a disabled input method ends the composition", platform::ImeDisabled{},
       input::ImeEvent{.kind = ImeKind::preedit, .text = "", .range = std::nullopt}},
      {"an enabled one changes nothing", platform::ImeEnabled{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<input::ImeEvent> got = runtime_ime_event(c.in);
    // Fatal on purpose: past this line both sides are filled or both are empty, so the skip below
    // covers the enabled event and the dereferences of `got` and `c.out` are valid.
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (!got) continue;
    EXPECT_EQ(got->kind, c.out->kind);
    EXPECT_EQ(got->text, c.out->text);
    EXPECT_EQ(got->range, c.out->range);
  }
}

}  // namespace
}  // namespace kelp::windows
