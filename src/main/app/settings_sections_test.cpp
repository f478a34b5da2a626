// The Settings page's sections as the main window's runtime lays them out: each
// heading stands 10 points over its card, inset 2 points from the card's edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main_window/look.h"
#include "main_window/views.h"

namespace talvo::main {
namespace {

using main_window::HeldLink;
using main_window::MainWindow;

TEST(SettingsSections, EachHeadingStandsOverItsCard) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = main_window::Auth::SignedIn;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.progress.status = history::SetupStatus::complete;
  MainWindow state(link);
  state.page = main_window::kPageSettings;
  auto rt = main_window_runtime(std::move(state), false, main_window::kMainWidth, main_window::kMainHeight, 1);
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);  // entering motion has settled
  for (const char* title : {"Dictation", "Sounds", "History", "General"}) {
    SCOPED_TRACE(title);
    const kelp::commit::FlatNode* card = nullptr;
    for (const auto& n : rt->nodes) {
      if (n.key == title) card = &n;
    }
    ASSERT_NE(card, nullptr) << "the section's card is keyed by its title";
    const kelp::commit::FlatNode* heading = nullptr;
    for (const auto& n : rt->nodes) {
      if (n.text && n.text->text == title && n.parent == card->parent) heading = &n;
    }
    ASSERT_NE(heading, nullptr) << "the heading sits beside its card";
    // Its text starts 2 points in from the card's edge.
    EXPECT_FLOAT_EQ(heading->rect.x0 + heading->insets.left, card->rect.x0 + 2);
    EXPECT_FLOAT_EQ(card->rect.y0 - heading->rect.y1, 10);
  }
}

}  // namespace
}  // namespace talvo::main
