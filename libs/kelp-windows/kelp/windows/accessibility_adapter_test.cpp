// The window glue with the real adapter on private buses: a stand-in bus
// launcher says whether a screen reader is on, a stand-in registry takes the
// embedding, and a client reads and acts on the published tree as a screen
// reader would.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "kelp/a11y/atspi/objects.h"
#include "kelp/a11y/atspi/testing/desktop.h"
#include "kelp/a11y/atspi/vocabulary.h"
#include "kelp/a11y/testing/window.h"
#include "kelp/commit/flat_node.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/accessibility.h"

namespace kelp::windows::accessibility {
namespace {

namespace atspi = a11y::atspi;
using Ref = atspi::Ref;
using atspi::testing::Client;
using atspi::testing::Desktop;
using atspi::testing::kPatience;

// Counts what the adapter's thread left in the inbox, one wake per item.
class Wakes {
 public:
  // The returned function keeps a plain pointer to this object, so the object must outlive every
  // adapter that was given the function.
  std::function<void()> callback() {
    return [this] {
      {
        std::lock_guard lock(mutex_);
        ++count_;
      }
      changed_.notify_all();
    };
  }
  // Waits for a running total since construction, not for n further wakes. A wake that came before
  // the call still counts, since the predicate is tested before sleeping. The result is false when
  // kPatience runs out first.
  bool wait_for(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// The set is a bit field over two 32-bit words. State number 40, for example, is bit 8 of word 1,
// as 40 / 32 is 1 and 40 % 32 is 8. A set of another length counts as not having the state, and
// the number must be below 64 for the index to stay inside.
bool has_state(const std::vector<std::uint32_t>& set, atspi::State s) {
  const auto n = static_cast<std::uint32_t>(s);
  return set.size() == 2 && (set[n / 32] & (1u << (n % 32))) != 0;
}

// One long scenario whose phases build on each other: an idle host, activation, reading the tree,
// moving the window, acting on it, an update, then stopping and starting again. The wake and
// signal counts are totals over the whole test, so a call added in the middle that reaches the
// inbox shifts every later wait.
TEST(AccessibilityAdapter, PublishesTheTreeWhileAScreenReaderListensAndTurnsCallsIntoRequests) {
  Desktop desktop;
  Client client(desktop.a11y.address());
  a11y::testing::Window w;
  // Declared before the host and therefore destroyed after it, because the adapter's thread may
  // call into this object for as long as the host keeps its adapter.
  Wakes wakes;
  HostAccessibility host(wakes.callback(), false);
  host.open("Talvo");
  host.push_update(w.runtime());  // the host steps before anyone listens: nothing is published
  EXPECT_FALSE(host.state().has_value());

  // A screen reader starts: the adapter embeds itself and the host activates.
  desktop.launcher.set_screen_reader(true);
  ASSERT_TRUE(wakes.wait_for(1));
  // False although the activation was handled: the result speaks only of requests that were
  // queued, and none came with it.
  EXPECT_FALSE(host.handle_events(w.runtime(), "Talvo"));
  ASSERT_TRUE(host.state().has_value());
  // The activation only created the state; this push builds the first tree from it and gives it to
  // the adapter.
  host.push_update(w.runtime());
  const Ref plug = desktop.registry.wait_for_plug(1);
  EXPECT_EQ(std::string(plug.get<1>()), atspi::kRootPath);
  // A Ref is a bus name with an object path. The name taken from the embedding is what the
  // application's root and its cache are addressed by below.
  const std::string app = plug.get<0>();
  // The tree is handed to another thread, so the test waits for the signal before it reads;
  // without the wait the root could still be without its window.
  ASSERT_TRUE(client.wait_for(atspi::kRootPath, "ChildrenChanged", "add")) << "the window's tree arrived";

  const Ref root(app, sdbus::ObjectPath(atspi::kRootPath));
  EXPECT_EQ(client.call<std::uint32_t>(root, atspi::kAccessible, "GetRole"),
            static_cast<std::uint32_t>(atspi::AtspiRole::application));
  EXPECT_EQ(client.property<std::string>(root, atspi::kApplication, "ToolkitName"), "Kelp");
  EXPECT_EQ(std::string(client.property<Ref>(root, atspi::kAccessible, "Parent").get<1>()), atspi::kRootPath)
      << "the registry's answer is the application's parent";
  const auto windows = client.call<std::vector<Ref>>(root, atspi::kAccessible, "GetChildren");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(client.property<std::string>(windows[0], atspi::kAccessible, "Name"), "Talvo");
  EXPECT_EQ(client.call<std::uint32_t>(windows[0], atspi::kAccessible, "GetRole"),
            static_cast<std::uint32_t>(atspi::AtspiRole::frame));

  const std::map<std::string, Ref> reached = client.reachable(windows[0]);
  // Looks an element up by its key in the fixture. It throws because a gtest ASSERT cannot be used
  // in a function that returns a value; the exception still fails the test and names the missing
  // key.
  const auto at = [&](const char* key) {
    const auto found = reached.find(atspi::path_of(w.id(key)));
    if (found == reached.end()) throw std::runtime_error(std::string("not published: ") + key);
    return found->second;
  };

  struct Element {
    const char* key;
    atspi::AtspiRole role;
    std::string name;
    // Absent means that the node must not offer the Text interface at all, which is different from
    // offering it with an empty text.
    std::optional<std::string> text;
    bool editable = false;
    bool acts = false;  // offers the Action interface
  };
  // A label is named by its text; only a node with actions offers Action.
  const Element elements[] = {
      {"ok", atspi::AtspiRole::push_button, "Save", std::nullopt, false, true},
      {"panel", atspi::AtspiRole::panel, "", std::nullopt},
      {"greeting", atspi::AtspiRole::label, "Hello", "Hello"},
      {"note", atspi::AtspiRole::entry, "", "draft", true, true},
  };
  using Box = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  for (const Element& e : elements) {
    const Ref ref = at(e.key);
    EXPECT_EQ(client.call<std::uint32_t>(ref, atspi::kAccessible, "GetRole"), static_cast<std::uint32_t>(e.role))
        << e.key;
    EXPECT_EQ(client.property<std::string>(ref, atspi::kAccessible, "Name"), e.name) << e.key;
    // States arrive as the two-word bit field that has_state reads.
    const auto states = client.call<std::vector<std::uint32_t>>(ref, atspi::kAccessible, "GetState");
    EXPECT_TRUE(has_state(states, atspi::State::enabled) && has_state(states, atspi::State::showing)) << e.key;
    const auto interfaces = client.call<std::vector<std::string>>(ref, atspi::kAccessible, "GetInterfaces");
    const auto offers = [&](const char* name) { return std::ranges::find(interfaces, std::string(name)) != interfaces.end(); };
    EXPECT_EQ(offers(atspi::kText), e.text.has_value()) << e.key;
    EXPECT_EQ(offers(atspi::kEditableText), e.editable) << e.key;
    EXPECT_EQ(offers(atspi::kAction), e.acts) << e.key;
    if (e.text) {
      // An end of -1 asks for the text up to its last character, so the whole text is compared
      // without knowing its length.
      EXPECT_EQ(client.call<std::string>(ref, atspi::kText, "GetText", std::int32_t{0}, std::int32_t{-1}), *e.text);
    }
    // Extents in window pixels are the element's layout box (the window's scale is 1).
    const commit::FlatNode& n = w.node(e.key);
    // The last argument picks the coordinate system: 1 measures from the window, 0 from the
    // screen, and 2, used in a later test, from the parent.
    const Box box = client.call<Box>(ref, atspi::kComponent, "GetExtents", std::uint32_t{1});
    // Position and size are each rounded on their own, so a left edge of 10.4 with a width of 20.5
    // is expected as 10 and 21. Rounding the right edge instead would give 31 - 10, also 21 here,
    // but could differ by one for other values.
    EXPECT_EQ(std::make_tuple(box.get<0>(), box.get<1>(), box.get<2>(), box.get<3>()),
              std::make_tuple(static_cast<std::int32_t>(std::lround(n.rect.x0)),
                              static_cast<std::int32_t>(std::lround(n.rect.y0)),
                              static_cast<std::int32_t>(std::lround(n.width())),
                              static_cast<std::int32_t>(std::lround(n.height()))))
        << e.key;
  }
  // The cache hands out every node at once, each as its own calls describe it.
  using CacheItem = sdbus::Struct<Ref, Ref, Ref, std::int32_t, std::int32_t, std::vector<std::string>, std::string,
                                  std::uint32_t, std::string, std::vector<std::uint32_t>>;
  const auto items =
      client.call<std::vector<CacheItem>>(Ref(app, sdbus::ObjectPath(atspi::kCachePath)), atspi::kCache, "GetItems");
  // The equal count goes with the membership check in the loop: together they rule out a cache
  // that lists nodes the client cannot reach by walking down from the window.
  EXPECT_EQ(items.size(), reached.size());
  for (const CacheItem& item : items) {
    // The first three fields are the node, its application and its parent; index, child count,
    // interfaces, name and role follow, and the states are at 9. Comparing them with the node's
    // own answers shows that both ways of reading the tree agree.
    const Ref self = item.get<0>();
    SCOPED_TRACE(std::string(self.get<1>()));
    EXPECT_TRUE(reached.contains(std::string(self.get<1>())));
    EXPECT_EQ(std::string(item.get<1>().get<1>()), atspi::kRootPath);
    EXPECT_EQ(item.get<2>(), client.property<Ref>(self, atspi::kAccessible, "Parent"));
    EXPECT_EQ(item.get<3>(), client.call<std::int32_t>(self, atspi::kAccessible, "GetIndexInParent"));
    EXPECT_EQ(item.get<4>(), client.property<std::int32_t>(self, atspi::kAccessible, "ChildCount"));
    EXPECT_EQ(item.get<5>(), client.call<std::vector<std::string>>(self, atspi::kAccessible, "GetInterfaces"));
    EXPECT_EQ(item.get<6>(), client.property<std::string>(self, atspi::kAccessible, "Name"));
    EXPECT_EQ(item.get<7>(), client.call<std::uint32_t>(self, atspi::kAccessible, "GetRole"));
    EXPECT_EQ(item.get<9>(), client.call<std::vector<std::uint32_t>>(self, atspi::kAccessible, "GetState"));
  }
  EXPECT_EQ(client.call<std::uint32_t>(at("secret"), atspi::kAccessible, "GetRole"),
            static_cast<std::uint32_t>(atspi::AtspiRole::password_text));
  // Every reached node is searched, not just the password field, so the secret would also be found
  // if it turned up in the name or text of a node around it.
  for (const auto& [path, ref] : reached) {
    EXPECT_EQ(client.property<std::string>(ref, atspi::kAccessible, "Name").find("hunter2"), std::string::npos);
    const auto interfaces = client.call<std::vector<std::string>>(ref, atspi::kAccessible, "GetInterfaces");
    // A node without the Text interface has no GetText to call, so only its name is checked.
    if (std::ranges::find(interfaces, std::string(atspi::kText)) == interfaces.end()) continue;
    EXPECT_EQ(client.call<std::string>(ref, atspi::kText, "GetText", std::int32_t{0}, std::int32_t{-1}).find("hunter2"),
              std::string::npos)
        << "a secret never leaves the process";
  }

  // The window's place on the screen moves screen extents only; its focus makes it active.
  EXPECT_FALSE(has_state(client.call<std::vector<std::uint32_t>>(windows[0], atspi::kAccessible, "GetState"),
                         atspi::State::active));
  // The origin is where the window's content starts, and the outer box is the whole frame as x, y,
  // width and height. Here the content begins 10 pixels right of the frame's corner and 30 below
  // it, since 100 - 90 is 10 and 50 - 20 is 30.
  host.set_frame({.origin = std::array<std::int32_t, 2>{100, 50},
                  .focused = true,
                  .outer = std::array<std::int32_t, 4>{90, 20, 340, 240}});
  // The signal shows that the new frame has reached the adapter. Focus and place travel in one
  // frame, so the screen extents read after it already use the new origin.
  ASSERT_TRUE(client.wait_for(atspi::path_of(1), "StateChanged", "active"));
  EXPECT_TRUE(has_state(client.call<std::vector<std::uint32_t>>(windows[0], atspi::kAccessible, "GetState"),
                        atspi::State::active));
  const Box in_window = client.call<Box>(at("panel"), atspi::kComponent, "GetExtents", std::uint32_t{1});
  const Box on_screen = client.call<Box>(at("panel"), atspi::kComponent, "GetExtents", std::uint32_t{0});
  // Only the position shifts: a panel at x 8 in the window would be at 108 on the screen, with its
  // width unchanged.
  EXPECT_EQ(on_screen.get<0>(), in_window.get<0>() + 100);
  EXPECT_EQ(on_screen.get<1>(), in_window.get<1>() + 50);
  EXPECT_EQ(on_screen.get<2>(), in_window.get<2>());
  const Box frame = client.call<Box>(windows[0], atspi::kComponent, "GetExtents", std::uint32_t{0});
  EXPECT_EQ(std::make_tuple(frame.get<0>(), frame.get<1>(), frame.get<2>(), frame.get<3>()),
            std::make_tuple(90, 20, 340, 240))
      << "on the screen the window is its whole frame";

  // A point finds the deepest element under it, in window or screen coordinates.
  const auto point_of = [&](const char* key, std::uint32_t coordinates, std::int32_t dx, std::int32_t dy) {
    // The box is read in the same coordinates as the point is asked for, so the centre is right in
    // both systems. A box at x 10 with width 40 gives 30 before dx is added.
    const Box b = client.call<Box>(at(key), atspi::kComponent, "GetExtents", coordinates);
    return client.call<Ref>(windows[0], atspi::kComponent, "GetAccessibleAtPoint", b.get<0>() + b.get<2>() / 2 + dx,
                            b.get<1>() + b.get<3>() / 2 + dy, coordinates);
  };
  for (const char* key : {"ok", "panel", "note"}) {
    for (const std::uint32_t coordinates : {0u, 1u}) {
      EXPECT_EQ(std::string(point_of(key, coordinates, 0, 0).get<1>()), atspi::path_of(w.id(key)))
          << key << " " << coordinates;
    }
  }
  // A miss is answered with the null path and is not an error, so the call itself must succeed.
  EXPECT_EQ(std::string(point_of("ok", 1, 5000, 0).get<1>()), atspi::kNullPath) << "outside every element";

  // Each character of a field's text ("draft") has its own box, side by side along the line.
  const Box field = client.call<Box>(at("note"), atspi::kComponent, "GetExtents", std::uint32_t{1});
  // Offsets count characters from 0, so the five letters have offsets 0 to 4. The range below ends
  // at 5 because its end is exclusive.
  const auto first = client.call_box(at("note"), atspi::kText, "GetCharacterExtents", 0, std::uint32_t{1});
  const auto second = client.call_box(at("note"), atspi::kText, "GetCharacterExtents", 1, std::uint32_t{1});
  const auto last = client.call_box(at("note"), atspi::kText, "GetCharacterExtents", 4, std::uint32_t{1});
  const auto whole = client.call_box(at("note"), atspi::kText, "GetRangeExtents", 0, 5, std::uint32_t{1});
  EXPECT_GT(first[2], 0);
  EXPECT_GT(first[3], 0);
  EXPECT_NEAR(first[0], field.get<0>(), 1);
  // The next character starts where the one before it ends. The tolerance of one pixel allows for
  // boxes rounded to whole numbers.
  EXPECT_NEAR(second[0], first[0] + first[2], 1);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(whole[0], first[0]);
  // Compares right edges, x plus width, so the box of the whole range has to stop exactly where
  // the last letter's box does.
  EXPECT_EQ(whole[0] + whole[2], last[0] + last[2]);
  // The character's box moves by the origin of 100 and 50 just as an element's box does, and its
  // size stays.
  EXPECT_EQ(client.call_box(at("note"), atspi::kText, "GetCharacterExtents", 1, std::uint32_t{0}),
            (std::array<std::int32_t, 4>{second[0] + 100, second[1] + 50, second[2], second[3]}));
  // Offset 5 equals the length, so there is no character there and the answer is a box of four
  // zeros.
  EXPECT_EQ(client.call_box(at("note"), atspi::kText, "GetCharacterExtents", 5, std::uint32_t{1}),
            (std::array<std::int32_t, 4>{})) << "past the end";

  // Calls become requests on the adapter's thread and events of the runtime on the UI thread.
  const auto actions = client.call<std::vector<sdbus::Struct<std::string, std::string, std::string>>>(
      at("ok"), atspi::kAction, "GetActions");
  // DoAction takes an index and not a name, so the position of the click action is looked up in
  // the list that the node itself gives.
  const auto click = std::ranges::find_if(actions, [](const auto& a) { return a.template get<0>() == "click"; });
  // Must stop the test here, as the index computed from an end iterator would name an action that
  // does not exist.
  ASSERT_NE(click, actions.end());
  EXPECT_TRUE(client.call<bool>(at("ok"), atspi::kAction, "DoAction", static_cast<std::int32_t>(click - actions.begin())));
  EXPECT_TRUE(client.call<bool>(at("note"), atspi::kEditableText, "SetTextContents", std::string("hello")));
  // True only says that the adapter accepted the call. The runtime sees the request later, when
  // handle_events drains the inbox, and refuses it there.
  EXPECT_TRUE(client.call<bool>(at("panel"), atspi::kComponent, "GrabFocus"));  // refused by the runtime
  ASSERT_TRUE(client.call<bool>(at("note"), atspi::kText, "SetSelection", std::int32_t{0}, std::int32_t{1},
                                std::int32_t{3}));
  // The total is one wake for the activation and four for the press, the edit, the focus and the
  // selection.
  ASSERT_TRUE(wakes.wait_for(5));
  EXPECT_TRUE(host.handle_events(w.runtime(), "Talvo"));
  ASSERT_EQ(w.state().events.size(), 3u) << "the press, the edit and the selection; the panel cannot take focus";
  EXPECT_EQ(w.state().events.records()[0].event.kind, runtime::EventKind::press);
  EXPECT_EQ(w.state().events.records()[0].event.key, w.node("ok").key_path);
  // Events keep the order of the calls: record 1 is the edit and record 2 the selection, both on
  // the note, with the refused focus request leaving no gap between the press and them.
  for (std::size_t i : {1, 2}) {
    EXPECT_EQ(w.state().events.records()[i].event.kind, runtime::EventKind::a11y_action);
    EXPECT_EQ(w.state().events.records()[i].event.key, w.node("note").key_path);
  }
  // Until a frame runs, the events are merely queued; this step is what changes the application's
  // own data.
  w.frame();
  EXPECT_EQ(w.app().saves, 1);
  EXPECT_EQ(w.app().note.text, "hello");

  // An update changes what the client reads.
  w.app().greeting = "Good morning";
  // The greeting is changed directly and not through an event, so the test asks for the commit
  // itself before running the frame.
  w.state().needs_commit = true;
  w.frame();
  host.push_update(w.runtime());
  ASSERT_TRUE(client.wait_for(atspi::path_of(w.id("greeting")), "TextChanged", "insert"));
  EXPECT_EQ(client.call<std::string>(at("greeting"), atspi::kText, "GetText", std::int32_t{0}, std::int32_t{-1}),
            "Good morning");
  // The edit made by the earlier frame goes out with this same push, since no update was pushed in
  // between.
  EXPECT_EQ(client.call<std::string>(at("note"), atspi::kText, "GetText", std::int32_t{0}, std::int32_t{-1}), "hello");
  ASSERT_TRUE(client.wait_for(atspi::path_of(w.id("note")), "StateChanged", "focused")) << "the edit moved the focus";
  EXPECT_TRUE(has_state(client.call<std::vector<std::uint32_t>>(at("note"), atspi::kAccessible, "GetState"),
                        atspi::State::focused));

  // The screen reader stops: the tree leaves the bus and the runtime drops its state.
  desktop.launcher.set_screen_reader(false);
  // The sixth wake is the deactivation, which carries no request, so the drain below returns false
  // while it drops the state.
  ASSERT_TRUE(wakes.wait_for(6));
  EXPECT_FALSE(host.handle_events(w.runtime(), "Talvo"));
  EXPECT_FALSE(host.state().has_value());
  // With the tree off the bus, a call to the old root must fail with an error instead of returning
  // an empty list.
  EXPECT_THROW(client.call<std::vector<Ref>>(root, atspi::kAccessible, "GetChildren"), sdbus::Error);

  // It starts again: a new embedding and the whole tree once more.
  desktop.launcher.set_screen_reader(true);
  ASSERT_TRUE(wakes.wait_for(7));
  host.handle_events(w.runtime(), "Talvo");
  host.push_update(w.runtime());
  // Waits for the second embedding. The root is then rebuilt from the bus name in it, because the
  // name found the first time need not be valid any more.
  const Ref again = desktop.registry.wait_for_plug(2);
  // The final 2 asks for the second such signal. The one from the first activation has already
  // been counted and would otherwise satisfy the wait at once.
  ASSERT_TRUE(client.wait_for(atspi::kRootPath, "ChildrenChanged", "add", 2));
  const Ref root_again(again.get<0>(), sdbus::ObjectPath(atspi::kRootPath));
  EXPECT_EQ(client.call<std::vector<Ref>>(root_again, atspi::kAccessible, "GetChildren").size(), 1u);
}

}  // namespace
}  // namespace kelp::windows::accessibility

namespace kelp::windows::accessibility {
namespace {

// Any client on the bus may ask for any point: one past the window's reach on
// either side of the screen finds no element, and the adapter answers the next call.
TEST(AccessibilityAdapter, APointAtEitherEndOfTheRangeFindsNothing) {
  Desktop desktop;
  Client client(desktop.a11y.address());
  a11y::testing::Window w;
  Wakes wakes;
  HostAccessibility host(wakes.callback(), false);
  host.open("Talvo");
  desktop.launcher.set_screen_reader(true);
  ASSERT_TRUE(wakes.wait_for(1));
  // The result is not needed here: this call is made for its effect of creating the state that the
  // next push reads.
  host.handle_events(w.runtime(), "Talvo");
  host.push_update(w.runtime());
  const Ref plug = desktop.registry.wait_for_plug(1);
  ASSERT_TRUE(client.wait_for(atspi::kRootPath, "ChildrenChanged", "add"));
  const auto windows =
      client.call<std::vector<Ref>>(Ref(plug.get<0>(), sdbus::ObjectPath(atspi::kRootPath)), atspi::kAccessible,
                                    "GetChildren");
  ASSERT_EQ(windows.size(), 1u);
  const Ref ok = client.reachable(windows[0]).at(atspi::path_of(w.id("ok")));
  using Box = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

  // The extremes are chosen so that moving a point between screen and window leaves the 32-bit
  // range. With an origin of 100, the lowest x would become -2147483748; with an origin of -100,
  // the highest would become 2147483747, past the limit of 2147483647.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::array<std::int32_t, 2> origin;  // the window's place on the screen
    bool focused;                        // toggled each time, so that its signal tells the place arrived
    std::int32_t x, y;
    std::uint32_t coordinates;
  } cases[] = {
      {{100, 50}, true, kMin, kMin, 0},
      {{100, 50}, true, kMin, kMin, 2},  // the window's parent is the screen
      {{100, 50}, true, kMax, kMax, 1},
      {{-100, -50}, false, kMax, kMax, 0},
      {{-100, -50}, false, kMax, kMax, 2},
  };
  int moves = 0;
  // Empty at the start, so the first case always counts as a move.
  std::optional<std::array<std::int32_t, 2>> origin;
  for (const auto& c : cases) {
    // Cases that share an origin also share the focus, and set_frame ignores a frame equal to the
    // current one. Waiting for a signal there would run into the timeout.
    if (origin != c.origin) {
      origin = c.origin;
      host.set_frame({.origin = c.origin, .focused = c.focused});
      ++moves;
      // The count is a running total: 1 after the first case and 2 after the fourth, where the
      // origin and the focus both change.
      ASSERT_TRUE(client.wait_for(atspi::path_of(1), "StateChanged", "active", moves));
    }
    const Ref hit = client.call<Ref>(windows[0], atspi::kComponent, "GetAccessibleAtPoint", c.x, c.y, c.coordinates);
    EXPECT_EQ(std::string(hit.get<1>()), atspi::kNullPath) << c.x << "," << c.y << " in " << c.coordinates;
    // Read again for each case, because the button's place on the screen changes with the window's
    // origin.
    const Box box = client.call<Box>(ok, atspi::kComponent, "GetExtents", std::uint32_t{0});
    // Asking for the button's centre right after the extreme point shows that the adapter still
    // answers, and that it does so with the current origin.
    const Ref inside = client.call<Ref>(windows[0], atspi::kComponent, "GetAccessibleAtPoint",
                                        box.get<0>() + box.get<2>() / 2, box.get<1>() + box.get<3>() / 2,
                                        std::uint32_t{0});
    EXPECT_EQ(std::string(inside.get<1>()), atspi::path_of(w.id("ok"))) << "the adapter still answers";
  }
}

// A window placed at the far end of the range: its elements' boxes on the
// screen stop at the range's end, and whether a box holds a point or where a
// stretch of text lies is answered without overflowing.
TEST(AccessibilityAdapter, BoxesOfAWindowAtTheRangesEndStopThere) {
  Desktop desktop;
  Client client(desktop.a11y.address());
  a11y::testing::Window w;
  Wakes wakes;
  HostAccessibility host(wakes.callback(), false);
  host.open("Talvo");
  desktop.launcher.set_screen_reader(true);
  ASSERT_TRUE(wakes.wait_for(1));
  host.handle_events(w.runtime(), "Talvo");
  host.push_update(w.runtime());
  const Ref plug = desktop.registry.wait_for_plug(1);
  ASSERT_TRUE(client.wait_for(atspi::kRootPath, "ChildrenChanged", "add"));
  const auto windows =
      client.call<std::vector<Ref>>(Ref(plug.get<0>(), sdbus::ObjectPath(atspi::kRootPath)), atspi::kAccessible,
                                    "GetChildren");
  ASSERT_EQ(windows.size(), 1u);
  const auto reached = client.reachable(windows[0]);
  const Ref ok = reached.at(atspi::path_of(w.id("ok")));
  const Ref note = reached.at(atspi::path_of(w.id("note")));
  using Box = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

  const Box in_window = client.call<Box>(ok, atspi::kComponent, "GetExtents", std::uint32_t{1});
  // The end of the range lies far past the text and so asks for all of it, whatever its length. It
  // also puts the largest offset through the same code.
  const auto text_in_window = client.call_box(note, atspi::kText, "GetRangeExtents", 0, kMax, std::uint32_t{1});
  // Inside the window, and wide: on the screen each box starts at the range's end and reaches past it.
  ASSERT_GE(std::min({in_window.get<0>(), in_window.get<1>(), text_in_window[0], text_in_window[1]}), 0);
  // Both sizes must be above zero, or a box at the range's end would not reach past it and the
  // test would show nothing.
  ASSERT_GT(std::min({in_window.get<2>(), in_window.get<3>(), text_in_window[2], text_in_window[3]}), 0);
  host.set_frame({.origin = std::array<std::int32_t, 2>{kMax, kMax}, .focused = true});
  ASSERT_TRUE(client.wait_for(atspi::path_of(1), "StateChanged", "active"));

  // The position is held at the limit: x 8 in the window would be 2147483655 on the screen and is
  // reported as 2147483647. Width and height stay as they were in the window.
  EXPECT_EQ(client.call<Box>(ok, atspi::kComponent, "GetExtents", std::uint32_t{0}),
            Box(kMax, kMax, in_window.get<2>(), in_window.get<3>()));
  // On the screen even the corner that GetExtents reports counts as outside, while in window
  // coordinates the same element still holds its own top left corner.
  EXPECT_FALSE(client.call<bool>(ok, atspi::kComponent, "Contains", kMax, kMax, std::uint32_t{0}));
  EXPECT_TRUE(client.call<bool>(ok, atspi::kComponent, "Contains", in_window.get<0>(), in_window.get<1>(),
                                std::uint32_t{1}));
  // The text's box follows the same rule as the element's: both coordinates stop at the limit and
  // the size is kept.
  const auto text_on_screen = client.call_box(note, atspi::kText, "GetRangeExtents", 0, kMax, std::uint32_t{0});
  EXPECT_EQ(text_on_screen, (std::array<std::int32_t, 4>{kMax, kMax, text_in_window[2], text_in_window[3]}));
  EXPECT_EQ(client.call_box(note, atspi::kText, "GetCharacterExtents", 0, std::uint32_t{0})[0], kMax);
}

}  // namespace
}  // namespace kelp::windows::accessibility
