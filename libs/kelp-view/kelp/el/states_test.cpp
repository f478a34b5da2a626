// Finding a handler's state among the erased states of a call.
#include "kelp/el/states.h"

#include <gtest/gtest.h>

#include "kelp/el/handler_args.h"

namespace kelp::el {
namespace {

struct App {
  int value = 0;
};
struct Story {
  int value = 0;
};
struct Playground {
  int value = 0;
};
struct Stranger {};

namespace one {
struct Same {};
}  // namespace one
namespace {
struct Same {};  // same spelling as above inside this file's anonymous namespace
}  // namespace

TEST(TypeIdentity, DistinctPerTypeStableWithinProcess) {
  // The identity a state carries is the one the handler's type names.
  App app;
  EXPECT_EQ(StateRef::of(app).type_id(), type_id_of<App>());
  EXPECT_EQ(type_id_of<const App&>(), type_id_of<App>());
  EXPECT_NE(type_id_of<App>(), type_id_of<Story>());
  EXPECT_NE(type_id_of<one::Same>(), type_id_of<Same>());
  // The two halves differ independently: equal names would still differ by tag.
  EXPECT_NE(type_id_of<App>().tag, type_id_of<Story>().tag);
}

TEST(States, FindsTheHandlersState) {
  App app;
  Story story;
  Playground pg;
  auto set = [](auto& state, Tx&) { state.value = 7; };
  const auto on_app = states::erase<void(Tx&)>([set](App& s, Tx& tx) { set(s, tx); });
  const auto on_story = states::erase<void(Tx&)>([set](Story& s, Tx& tx) { set(s, tx); });
  const auto on_pg = states::erase<void(Tx&)>([set](Playground& s, Tx& tx) { set(s, tx); });
  Tx tx;

  on_app(HandlerStates{StateRef::of(app), std::nullopt}, tx);  // outside the playground
  EXPECT_EQ(app.value, 7);
  // Inside the playground, showing a story with its own state.
  const HandlerStates inside{StateRef::of(story), StateRef::of(pg)};
  on_story(inside, tx);
  on_pg(inside, tx);
  EXPECT_EQ(story.value, 7);
  EXPECT_EQ(pg.value, 7);
}

TEST(States, ResultsAndArgumentsPassThrough) {
  App app{41};
  const auto key = states::erase<bool(int)>([](App& s, int add) { return (s.value += add) == 42; });
  EXPECT_TRUE(key(HandlerStates{StateRef::of(app), std::nullopt}, 1));
  EXPECT_EQ(app.value, 42);
}

TEST(StatesDeathTest, MismatchStops) {
  App app;
  Story story;
  Playground pg;
  Tx tx;
  const auto stranger = states::erase<void(Tx&)>([](Stranger&, Tx& t) { t.request_commit(); });
  EXPECT_DEATH(stranger(HandlerStates{StateRef::of(app), std::nullopt}, tx),
               "handler registered for a different state type than the app's");
  EXPECT_DEATH(stranger(HandlerStates{StateRef::of(story), StateRef::of(pg)}, tx),
               "handler registered for a different state type than the app's");
  EXPECT_FALSE(tx.commit);  // nothing queued before the stop

  // The test runs on every call: a handler that worked once still stops on a mismatch.
  const auto on_app = states::erase<void(Tx&)>([](App& s, Tx&) { ++s.value; });
  on_app(HandlerStates{StateRef::of(app), std::nullopt}, tx);
  EXPECT_EQ(app.value, 1);
  EXPECT_DEATH(on_app(HandlerStates{StateRef::of(story), std::nullopt}, tx),
               "handler registered for a different state type than the app's");
}

}  // namespace
}  // namespace kelp::el
