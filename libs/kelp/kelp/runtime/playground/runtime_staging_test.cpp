/*
 * Exercises the staging functions on a Runtime whose node list is filled by hand, so no test
 * commits, lays out or paints. Each test sets focus or story state directly, calls a staging
 * function or asks for the handler state, and reads the effect from the focused key, the commit
 * flag and the playground's record.
 */
#include "kelp/el/el.h"
#include "kelp/window/runtime_staging.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

struct App {
  int id = 0;
};
struct StoryModel {
  int value = 0;
};

// A playground that is open but inert: ticks and requests change nothing, so what the tests see in
// the record comes from themselves or the functions they call.
class Playground : public PlaygroundLive {
 public:
  bool open() const override { return true; }
  bool tick(Runtime&, Tx&, double, std::vector<el::KeyEvent>&) override { return false; }
  void take_requests(std::vector<PlaygroundRequest>) override {}
};

std::unique_ptr<Runtime> runtime() {
  return std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(App{1}),
                                   true, nullptr, 400.0f, 300.0f, 1.0f);
}

// The parent must already be in the list, since its key path is read here: "playground-filter"
// under node 1 gets "app/playground-side/playground-filter".
void add(Runtime& rt, std::optional<std::uint32_t> parent, std::string key) {
  commit::FlatNode n;
  n.parent = parent;
  n.key_path = parent ? rt.nodes[*parent].key_path + "/" + key : key;
  // Moved only after the path above has copied it.
  n.key = std::move(key);
  rt.nodes.push_back(std::move(n));
}

TEST(RuntimeStaging, FocusInTheSideColumnIsPublishedAndBlurred) {
  auto rt = runtime();
  add(*rt, std::nullopt, "app");
  add(*rt, 0, "playground-side");
  add(*rt, 1, "playground-filter");
  rt->playground_live = std::make_unique<Playground>();
  rt->focused_key = "app/playground-side/playground-filter";
  // Cleared so that the expectation below can only be met by the staging call.
  rt->needs_commit = false;

  window::playground_stage(*rt);
  EXPECT_EQ(rt->playground_live->record.focus_area, playground::FocusArea::Side);
  EXPECT_EQ(rt->playground_live->record.published_key, rt->focused_key);
  EXPECT_TRUE(rt->needs_commit);

  window::playground_blur(*rt);
  EXPECT_FALSE(rt->focused_key);
  EXPECT_EQ(rt->playground_live->record.focus_area, playground::FocusArea::Elsewhere);
  EXPECT_FALSE(rt->playground_live->record.published_key);
}

TEST(RuntimeStaging, WithoutAPlaygroundNothingChanges) {
  auto rt = runtime();
  add(*rt, std::nullopt, "playground-side");
  rt->focused_key = "playground-side";
  rt->needs_commit = false;
  window::playground_stage(*rt);
  window::publish_focus(*rt, playground::FocusArea::Side);
  EXPECT_FALSE(rt->needs_commit);
  int dispatched = 0;
  // The callback returns true on its first run only, so returning the result of a second run would
  // fail.
  EXPECT_TRUE(window::playground_key_dispatch(*rt, [&] { return ++dispatched == 1; }));
  EXPECT_EQ(rt->focused_key, "playground-side");
}

TEST(RuntimeStaging, HandlersOfAStagedStoryGetItsState) {
  auto rt = runtime();
  auto pg = std::make_unique<Playground>();
  StoryModel story{7};
  pg->record.live = true;
  pg->record.accessors = {{.route = playground::StoryStateRoute::Access, .access = [](void* s, std::uint64_t) {
                             return el::StateRef::of(*static_cast<StoryModel*>(s));
                           }}};
  // The record holds a plain pointer to the local story, which has to outlive the reads below.
  pg->record.story_states = {{.state = &story}};
  EXPECT_EQ(rt->handler_states().get<App>().id, 1);
  rt->playground_live = std::move(pg);
  EXPECT_EQ(rt->handler_states().get<StoryModel>().value, 7);
}

}  // namespace
}  // namespace kelp::runtime
