#include "kelp/a11y/node.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "kelp/a11y/testing/window.h"
#include "kelp/a11y/tree.h"
#include "kelp/el/paint.h"
#include "kelp/el/states.h"

namespace kelp::a11y::node {
namespace {

using testing::App;
using testing::Window;

std::map<std::uint64_t, Node> tree_of(const Window& w) {
  std::map<std::uint64_t, Node> out;
  for (auto& [id, n] : tree::full_update(w.runtime(), "").nodes) out.emplace(id, std::move(n));
  return out;
}

el::El press(el::El e) {
  return std::move(e).on_press([](App& a, el::Tx&) { a.open = !a.open; });
}

el::El stepper(el::El e) {
  e.control_mut().on_step = el::states::erase<void(std::int32_t, el::Tx&)>(
      [](App& a, std::int32_t by, el::Tx&) { a.steps += by; });
  return e;
}

// What the attributes under test set on a node; unset members are expected unset.
struct Seen {
  std::optional<Role> role;
  std::optional<std::uint32_t> level, position;
  std::optional<bool> expanded, selected;
  std::optional<Toggled> toggled;
  std::optional<Live> live;
  bool disabled = false, modal = false, invalid = false, read_only = false;
  std::optional<std::string> value, shortcut;
  std::optional<SortOrder> sort;
  std::optional<double> numeric, min, max, step;
  std::vector<Action> actions;  // of click, expand, collapse, increment, decrement, set value
};

void expect_seen(const Node& n, const Seen& want, const char* name) {
  if (want.role) {
    EXPECT_EQ(n.role, *want.role) << name;
  }
  EXPECT_EQ(n.level, want.level) << name;
  EXPECT_EQ(n.position_in_set, want.position) << name;
  EXPECT_EQ(n.expanded, want.expanded) << name;
  EXPECT_EQ(n.selected, want.selected) << name;
  EXPECT_EQ(n.toggled, want.toggled) << name;
  EXPECT_EQ(n.live, want.live) << name;
  EXPECT_EQ(n.disabled, want.disabled) << name;
  EXPECT_EQ(n.modal, want.modal) << name;
  EXPECT_EQ(n.invalid, want.invalid) << name;
  EXPECT_EQ(n.read_only, want.read_only) << name;
  EXPECT_EQ(n.value, want.value) << name;
  EXPECT_EQ(n.shortcut, want.shortcut) << name;
  EXPECT_EQ(n.sort, want.sort) << name;
  EXPECT_EQ(n.numeric_value, want.numeric) << name;
  EXPECT_EQ(n.min_numeric_value, want.min) << name;
  EXPECT_EQ(n.max_numeric_value, want.max) << name;
  EXPECT_EQ(n.numeric_value_step, want.step) << name;
  for (const Action a : {Action::click, Action::expand, Action::collapse, Action::increment, Action::decrement,
                         Action::set_value}) {
    EXPECT_EQ(n.has(a), std::ranges::find(want.actions, a) != want.actions.end())
        << name << ": action " << static_cast<int>(a);
  }
}

TEST(AccessibilityNode, ElementAttributesReachTheNode) {
  using enum Action;
  struct Case {
    const char* name;
    std::function<el::El()> make;  // the element keyed "it"
    Seen want;
  };
  const el::ValueRange volume{.value = 5, .min = 0, .max = 10, .step = 1};
  const Case cases[] = {
      {"level 1 is carried as 0", [] { return el::El("heading").key("it").label("Title").level(1); },
       {.level = 0}},
      {"level 0 is carried as 0", [] { return el::El("heading").key("it").label("Title").level(0); },
       {.level = 0}},
      {"level 3 is carried as 2", [] { return el::El("heading").key("it").label("Title").level(3); },
       {.level = 2}},
      {"a collapsed element that can be pressed expands",
       [] { return press(el::El().key("it").label("More").expanded(false)); },
       {.role = Role::button, .expanded = false, .actions = {click, expand}}},
      {"an expanded one collapses", [] { return press(el::El().key("it").label("More").expanded(true)); },
       {.expanded = true, .actions = {click, collapse}}},
      {"without a press it only tells its state", [] { return el::El().key("it").label("More").expanded(true); },
       {.expanded = true}},
      {"a mixed check box", [] { return el::El("checkbox").key("it").label("All").toggled(el::Toggled::mixed); },
       {.role = Role::check_box, .toggled = Toggled::mixed}},
      {"a selected radio button is on", [] { return el::El("radio").key("it").label("A").selected(); },
       {.role = Role::radio_button, .toggled = Toggled::on}},
      {"an unselected one is off", [] { return el::El("radio").key("it").label("A"); },
       {.role = Role::radio_button, .toggled = Toggled::off}},
      {"a selected tab", [] { return el::El("tab").key("it").label("One").selected(); }, {.selected = true}},
      {"a tab outside a selection container tells nothing", [] { return el::El("tab").key("it").label("One"); }, {}},
      {"an alert is assertive unless told", [] { return el::El("alert").key("it").label("Oops"); },
       {.live = Live::assertive}},
      {"a status is polite", [] { return el::El("status").key("it").label("Saved"); }, {.live = Live::polite}},
      {"a log told off is silent", [] { return el::El("log").key("it").label("Log").live(el::Live::off); }, {}},
      {"a group told polite", [] { return el::El().key("it").live(el::Live::polite); }, {.live = Live::polite}},
      {"a disabled button offers nothing", [] { return press(el::El().key("it").label("Go").element_flag(true)); },
       {.role = Role::button, .disabled = true}},
      {"a dismissable layer is a modal dialog",
       [] { return el::El().key("it").on_dismiss(el::DismissFlag::Off, [](App&, el::Tx&) {}); },
       {.role = Role::dialog, .modal = true}},
      {"a slider with a stepped range can be set",
       [=] { return stepper(el::El("slider").key("it").label("Volume").value_range(volume)); },
       {.role = Role::slider, .numeric = 5, .min = 0, .max = 10, .step = 1,
        .actions = {increment, decrement, set_value}}},
      {"a range without a step cannot",
       [] {
         return stepper(el::El("slider").key("it").label("Volume").value_range({.value = 2, .min = 0, .max = 3}));
       },
       {.numeric = 2, .min = 0, .max = 3, .actions = {increment, decrement}}},
      {"a range step of 0 cannot either",
       [] {
         return stepper(el::El("slider").key("it").label("V").value_range({.value = 2, .min = 0, .max = 3, .step = 0}));
       },
       {.numeric = 2, .min = 0, .max = 3, .step = 0, .actions = {increment, decrement}}},
      {"value text, shortcut, invalid, read-only and sort",
       [] {
         return el::El("columnheader")
             .key("it")
             .label("Name")
             .value_text("3 of 10")
             .shortcut("Ctrl+N")
             .invalid()
             .read_only()
             .sort(el::SortOrder::descending);
       },
       {.invalid = true, .read_only = true, .value = "3 of 10", .shortcut = "Ctrl+N", .sort = SortOrder::descending}},
      {"position 3 is carried as 2", [] { return el::El("listitem").key("it").label("C").set_position(3, 7); },
       {.position = 2}},
  };
  for (const Case& c : cases) {
    Window w([&](const App&) { return c.make(); });
    const auto nodes = tree_of(w);
    ASSERT_TRUE(nodes.contains(w.id("it"))) << c.name;
    expect_seen(nodes.at(w.id("it")), c.want, c.name);
  }
}

TEST(AccessibilityNode, SelectionContainersMarkTheirItemsUnselected) {
  Window w([](const App&) {
    return el::El("tablist")
        .key("tabs")
        .selection_container()
        .child(el::El("tab").key("one").label("One").selected())
        .child(el::El().key("inner").child(el::El("tab").key("two").label("Two")));
  });
  const auto nodes = tree_of(w);
  EXPECT_EQ(nodes.at(w.id("one")).selected, true);
  EXPECT_EQ(nodes.at(w.id("two")).selected, false) << "any ancestor counts";
  EXPECT_EQ(nodes.at(w.id("tabs")).selected, std::nullopt) << "the container itself is no item";
}

TEST(AccessibilityNode, HelpTextDescribesWhatItDoesNotRepeat) {
  struct Case {
    const char* name;
    std::function<el::El()> make;
    std::optional<std::string> want;
  };
  const auto helped = [](el::El e, std::string help) {
    e.decor_mut().help = std::move(help);
    return e;
  };
  const Case cases[] = {
      {"a help text", [&] { return helped(el::El().key("it").label("Save"), "Writes the file"); }, "Writes the file"},
      {"equal to the label", [&] { return helped(el::El().key("it").label("Save"), " Save "); }, std::nullopt},
      {"beginning with the label", [&] { return helped(el::El().key("it").label("Save"), "Save (Ctrl+S)"); },
       std::nullopt},
      {"unit separators become spaces",
       [&] { return helped(el::El().key("it").label("Save"), "Write\x1f" "Ctrl+S"); }, "Write Ctrl+S"},
      {"the description set wins",
       [&] { return helped(el::El().key("it").label("Save").description("Keeps it"), "Writes"); }, "Keeps it"},
      {"an empty description keeps the help text out",
       [&] { return helped(el::El().key("it").label("Save").description(""), "Writes"); }, std::nullopt},
      {"a text is compared with its own words",
       [&] { return helped(el::El::text("Hello there").key("it"), "Hello there, world"); }, std::nullopt},
      {"a text that fits hides a truncation-only help",
       [&] { return helped(el::El::text("Hi").key("it").truncate().help_only_when_truncated(), "Greeting"); },
       std::nullopt},
      {"a cut text shows it",
       [&] {
         return helped(el::El::text("A rather long sentence that cannot fit").key("it").width(40).truncate()
                           .help_only_when_truncated(),
                       "Greeting");
       },
       "Greeting"},
  };
  for (const Case& c : cases) {
    Window w([&](const App&) { return c.make(); });
    const auto nodes = tree_of(w);
    ASSERT_TRUE(nodes.contains(w.id("it"))) << c.name;
    EXPECT_EQ(nodes.at(w.id("it")).description, c.want) << c.name;
  }
}

TEST(AccessibilityNode, PositionPairsSizeTheParentsSetAndActiveDescendantsResolve) {
  Window w([](const App&) {
    return el::El("listbox")
        .key("list")
        .active_descendant("opt2")
        .child(el::El("option").key("opt1").label("One").set_position(1, 7))
        .child(el::El("option").key("opt2").label("Two").set_position(2, 7));
  });
  const auto nodes = tree_of(w);
  const Node& list = nodes.at(w.id("list"));
  EXPECT_EQ(list.size_of_set, 7u);
  EXPECT_EQ(list.active_descendant, w.id("opt2")) << "an own key matches the end of a key path";
  EXPECT_EQ(nodes.at(w.id("opt2")).position_in_set, 1u);

  Window nothing([](const App&) { return el::El("listbox").key("list").active_descendant("gone"); });
  EXPECT_EQ(tree_of(nothing).at(nothing.id("list")).active_descendant, std::nullopt);
}

}  // namespace
}  // namespace kelp::a11y::node
