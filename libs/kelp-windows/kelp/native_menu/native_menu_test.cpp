/*
 * Exercises validation, installation, publication and activation against a real shared record,
 * with a plain vector in place of the application's inbox. Tests activate an item, may alter the
 * bar, and then deliver the posted messages by hand, which makes the gap between click and action
 * visible. The actions append a word to the test state, so the chosen list tells which of them
 * ran. Expected failures are mostly compared by message text.
 */
#include "kelp/native_menu/native_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelp::native_menu {
namespace {

struct MenuTestState {
  std::vector<std::string> chosen;
};

// The two actions record different words, so a test can tell which of two similar items was
// picked.
void choose_open(el::StateRef s, runtime::Tx&) { s.as<MenuTestState>().chosen.push_back("open"); }
void choose_save(el::StateRef s, runtime::Tx&) { s.as<MenuTestState>().chosen.push_back("save"); }

MenuItem item(std::string id, std::string title, MenuAction action = choose_open) {
  return {.id = std::move(id), .title = std::move(title), .action = action};
}

// Leaves id and title empty, which validation accepts for separators alone.
MenuItem separator(MenuPlace menu = AppMenu{}) { return {.menu = std::move(menu), .separator = true}; }

// The bar shared with an inbox that keeps what is posted to it.
struct Bar {
  std::shared_ptr<MenuShared> shared = std::make_shared<MenuShared>();
  // Shared with the post closure, which thus holds the vector itself and not a pointer to this
  // Bar.
  std::shared_ptr<std::vector<MenuMessage>> posted = std::make_shared<std::vector<MenuMessage>>();
  explicit Bar(std::vector<MenuItem> items) {
    // The temporary guard lives to the end of the statement, so the lock is free again on the next
    // line.
    shared->state.lock()->items = std::move(items);
    shared->post = [posted = posted](MenuMessage m) { posted->push_back(std::move(m)); };
  }
  // Runs what was posted, as the UI thread runs the inbox; how many changed the state.
  int deliver(MenuTestState& state) {
    int changed = 0;
    // Takes the messages out first, so a second delivery does not run them again.
    for (MenuMessage& m : std::exchange(*posted, {})) {
      runtime::Tx tx;
      // A message returns false when it was refused, so the count covers just the actions that
      // ran.
      changed += m(el::StateRef::of(state), tx) ? 1 : 0;
    }
    return changed;
  }
  std::vector<std::string> errors() {
    std::vector<std::string> texts;
    for (const base::Error& e : shared->state.lock()->errors) texts.push_back(e.message());
    return texts;
  }
};

// Folds success and failure into one string, so a table of cases needs a single expected column.
std::string message_of(const std::expected<void, base::Error>& r) { return r ? "ok" : r.error().message(); }

// The blank menu title includes a no-break space, so trimming has to cover more than ASCII blanks.
// The ids "open" and "open " count as different because they are compared untrimmed.
TEST(NativeMenu, ValidationNamesTheFirstFault) {
  struct Case {
    const char* name;
    std::vector<MenuItem> items;
    std::string want;
  } cases[] = {
      {"an empty bar", {}, "ok"},
      {"two items with the id open", {item("open", "Open"), item("save", "Save"), item("open", "Open again")},
       "invalid menu: duplicate id open"},
      {"a blank menu title, even on a separator", {item("open", "Open"), separator(TitledMenu{" \t\u00a0"})},
       "invalid menu: empty menu title"},
      {"a blank title", {item("open", "  ")}, "invalid menu: empty id or title"},
      {"a blank id", {item("", "Open")}, "invalid menu: empty id or title"},
      {"ids compared as they are", {item("open", "Open"), item("open ", "Open")}, "ok"},
      {"separators carry no id", {separator(), separator(), item("open", "Open")}, "ok"},
  };
  for (const Case& c : cases) {
    const std::expected<void, base::Error> r = MenuState::validate(c.items);
    EXPECT_EQ(message_of(r), c.want) << c.name;
    if (!r) {
      // Asserted rather than expected, because the next line dereferences the pointer.
      ASSERT_NE(r.error().find<NativeMenuError>(), nullptr) << c.name;
      EXPECT_EQ(r.error().find<NativeMenuError>()->kind, MenuErrorKind::Invalid) << c.name;
    }
  }
}

// "Export" is the title of the first item and the id of the fifth, and the expected "save" shows
// that the id wins.
TEST(NativeMenu, AnActivationNamesAnItemByIdOrByATitleOnlyOneCarries) {
  MenuItem disabled = item("save", "Save", choose_save);
  disabled.enabled = false;
  struct Case {
    const char* name;
    std::string what;
    std::string want;
    std::vector<std::string> chosen;
  } cases[] = {
      {"by id", "open", "ok", {"open"}},
      {"a title two items carry", "Both", "ambiguous menu title: Both; use its id", {}},
      {"one of them by its id", "both-b", "ok", {"save"}},
      {"a title that is another item's id names that item", "Export", "ok", {"save"}},
      {"by a title only one item carries", "Export to file", "ok", {"save"}},
      {"a disabled item", "save", "menu item is disabled: save", {}},
      {"nothing of that name", "quit", "unknown menu item: quit", {}},
  };
  for (const Case& c : cases) {
    // Each case gets a new bar, so neither posted messages nor errors carry over.
    Bar bar({item("open", "Export"), disabled, item("both-a", "Both"), item("both-b", "Both", choose_save),
             item("Export", "Export to file", choose_save), separator()});
    const NativeMenu menu = NativeMenu::install(bar.shared, true);
    EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, c.what, std::nullopt)), c.want) << c.name;
    MenuTestState state;
    // Delivered for refused names too: the empty chosen list then shows that no action was posted.
    bar.deliver(state);
    EXPECT_EQ(state.chosen, c.chosen) << c.name;
  }
}

TEST(NativeMenu, AnAppThatServesNoBarIsNotRunning) {
  Bar bar({item("open", "Open")});
  // The items are in place but no host has installed the bar, so the active flag alone causes the
  // refusal.
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "the menu's app is not running");
  {
    // The inner scope ends the host, and its destructor uninstalls the bar while the posted
    // message is still waiting.
    const NativeMenu menu = NativeMenu::install(bar.shared, true);
    EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "ok");
  }
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "the menu's app is not running");
  EXPECT_TRUE(bar.shared->state.lock()->items.empty()) << "the host's end empties the bar";
  MenuTestState state;
  // The message outlived the host and is turned away at delivery because the bar is no longer
  // active.
  EXPECT_EQ(bar.deliver(state), 0) << "the activation made before the end does nothing after it";
  EXPECT_TRUE(state.chosen.empty());
}

// What changed between the click and its delivery decides whether the action runs.
TEST(NativeMenu, ADeliveryChecksTheBarAgain) {
  struct Case {
    const char* name;
    // Changes the bar after the click. Disabling and removing leave the generation alone, so the
    // repeated lookup must catch them, while republishing leaves the items alone and is caught by
    // the generation.
    void (*between)(MenuState&);
    std::vector<std::string> chosen;
  } cases[] = {
      {"nothing changed", [](MenuState&) {}, {"open"}},
      {"the item was disabled", [](MenuState& s) { s.items[0].enabled = false; }, {}},
      {"the item was removed", [](MenuState& s) { s.items.erase(s.items.begin()); }, {}},
      {"the bar was republished", [](MenuState& s) { s.generation += 1; }, {}},
  };
  for (const Case& c : cases) {
    Bar bar({item("open", "Open"), item("save", "Save", choose_save)});
    const NativeMenu menu = NativeMenu::install(bar.shared, true);
    ASSERT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "ok") << c.name;
    // The guard is a temporary that lasts through the call and is gone before deliver, whose
    // messages take the same lock.
    c.between(*bar.shared->state.lock());
    MenuTestState state;
    EXPECT_EQ(bar.deliver(state), c.chosen.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(state.chosen, c.chosen) << c.name;
  }
}

TEST(NativeMenu, AClickOnAnOlderBarIsIgnored) {
  Bar bar({item("open", "Open")});
  const NativeMenu menu = NativeMenu::install(bar.shared, true);
  const std::uint64_t published = bar.shared->state.lock()->generation;
  // Any other generation is ignored, a higher one as well, and the caller still gets success.
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", published + 1)), "ok");
  EXPECT_TRUE(bar.posted->empty()) << "made under another generation: nothing is posted";
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", published)), "ok");
  EXPECT_EQ(bar.posted->size(), 1u);
}

// Installs as the on-screen host, where a bar with items would be reported as unsupported. The bar
// is emptied before the first sync, so that report does not appear.
TEST(NativeMenu, AnInvalidBarIsRecordedAndEmptiedAtInstall) {
  Bar bar({item("open", "Open"), item("open", "Open too")});
  ::testing::internal::CaptureStderr();
  const NativeMenu menu = NativeMenu::install(bar.shared, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "install records its error without printing it";
  // Exactly one entry: the sync inside install sees an empty bar and adds no second error.
  EXPECT_EQ(bar.errors(), std::vector<std::string>{"invalid menu: duplicate id open"});
  EXPECT_TRUE(bar.shared->state.lock()->items.empty());
  // The name is unknown rather than the application not running, since an invalid bar is still
  // marked active.
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "unknown menu item: open");
}

// Each case covers two generations with repeated syncs, so a report tied to calls rather than
// publications would show up twice.
TEST(NativeMenu, TheOnScreenHostReportsAnUnsupportedBarOncePerPublication) {
  struct Case {
    const char* name;
    std::vector<MenuItem> items;
    bool simulated;
    std::string first;
  } cases[] = {
      {"an empty bar on screen", {}, false, ""},
      {"a bar with items on screen", {item("open", "Open")}, false, "kelp: native menus are unsupported on this platform\n"},
      {"a bar with items in a tooling host", {item("open", "Open")}, true, ""},
  };
  for (const Case& c : cases) {
    Bar bar(c.items);
    ::testing::internal::CaptureStderr();
    NativeMenu menu = NativeMenu::install(bar.shared, c.simulated);
    // Install has already published this generation, so this call must print nothing more.
    menu.sync();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.first) << c.name << ": once, at the first publication";
    // Stands for a new publication: the items stay the same and the moved token alone makes sync
    // report again.
    bar.shared->state.lock()->generation += 1;
    ::testing::internal::CaptureStderr();
    menu.sync();
    menu.sync();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.first) << c.name << ": once again for the next generation";
    // One error from install and one from the first sync after the token moved make two.
    const std::size_t reports = c.first.empty() ? 0 : 2;
    EXPECT_EQ(bar.errors().size(), reports) << c.name;
  }
}

TEST(NativeMenu, AnActivationWithoutAnInboxIsRefused) {
  Bar bar({item("open", "Open")});
  // Cleared after the constructor set it. The bar is then installed and active, so the refusal can
  // come only from the missing inbox, which activate tests before it looks at the items.
  bar.shared->post = nullptr;
  const NativeMenu menu = NativeMenu::install(bar.shared, true);
  EXPECT_EQ(message_of(NativeMenu::activate(bar.shared, "open", std::nullopt)), "the menu's app is not running");
}

}  // namespace
}  // namespace kelp::native_menu
