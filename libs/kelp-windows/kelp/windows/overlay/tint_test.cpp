// The overlay puts the system tint colours back into its runtime.
#include "kelp/el/el.h"
#include "kelp/windows/overlay/tint.h"

#include <gtest/gtest.h>

#include <memory>

#include "kelp/runtime/accent.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows::overlay {
namespace {

// Each case gets a new runtime with an empty element as its view, so no case sees another's
// changes.
std::unique_ptr<runtime::Runtime> fresh() {
  return std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                            runtime::app_state(0), true, nullptr, 100.0f, 100.0f, 1.0f);
}

TEST(OverlayTint, ChangedColoursAreAllResetAndTheRuntimeCommits) {
  struct Case {
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    const char* name;
    void (*change)(runtime::Runtime&);
    bool reset;
  } cases[] = {
      {"the colours a runtime starts with stay", [](runtime::Runtime&) {}, false},
      {"a changed light accent", [](runtime::Runtime& rt) { rt.accent[0] = {1, 0, 0, 1}; }, true},
      {"a changed half-opaque dark accent", [](runtime::Runtime& rt) { rt.accent_half[1].a = 0.25f; }, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<runtime::Runtime> rt = fresh();
    // Confirms the starting colours before the change; without this, the case that changes nothing
    // could fail for the wrong reason.
    EXPECT_EQ(rt->accent, runtime::kAccent) << c.name;
    EXPECT_EQ(rt->accent_half, runtime::kAccentHalf) << c.name;
    // Cleared by hand so that a true value afterwards can only come from the case's change or the
    // reset.
    rt->needs_commit = false;
    c.change(*rt);
    EXPECT_EQ(reassert_tint(*rt), c.reset) << c.name;
    EXPECT_EQ(rt->needs_commit, c.reset) << c.name;
    // Both arrays are compared whole, although a case alters at most one of them: one differing
    // colour has to bring all four back.
    EXPECT_EQ(rt->accent, runtime::kAccent) << c.name;
    EXPECT_EQ(rt->accent_half, runtime::kAccentHalf) << c.name;
  }
}

// The middle case differs from the wanted flags in the second one only, so having every flag set
// is not accepted as active.
TEST(OverlayTint, TheWindowActiveFlagsAreSetClearSetAndAChangeCommits) {
  struct Case {
    const char* name;
    std::array<bool, 3> before;
    bool changed;
  } cases[] = {
      {"a runtime that never showed", {false, false, false}, true},
      {"the second flag set by something else", {true, true, true}, true},
      {"already as an overlay holds them", {true, false, true}, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<runtime::Runtime> rt = fresh();
    rt->window_active = c.before;
    rt->needs_commit = false;
    EXPECT_EQ(reassert_window_active(*rt), c.changed) << c.name;
    EXPECT_EQ(rt->needs_commit, c.changed) << c.name;
    // The flags are written out here instead of using kOverlayWindowActive, so a change to that
    // constant makes the test fail.
    EXPECT_EQ(rt->window_active, (std::array<bool, 3>{true, false, true})) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
