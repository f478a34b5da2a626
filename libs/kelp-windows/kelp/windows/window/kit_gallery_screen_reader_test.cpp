// The widget kit's gallery in a window on a real X server, read back by an AT-SPI
// client on private buses as a screen reader reads it: each control's role, name,
// description, text, value and states, found by its key.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelp/a11y/atspi/testing/desktop.h"
#include "kelp/a11y/atspi/vocabulary.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp_kit/gallery/gallery.h"

namespace kelp::windows {
namespace {

namespace atspi = a11y::atspi;
using atspi::AtspiRole;
using atspi::Ref;
using atspi::State;

// The theme is a function static: the first call builds it and each later rebuild of the view gets
// the same object, so it outlives any single call.
el::El gallery_in_light(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return kelp_kit::gallery_view(theme);
}

// What the client reads of one object.
struct ReadNode {
  // The role arrives as a bare number and is cast. A number with no enumerator still casts, and
  // then shows up as a mismatch against the expected role.
  AtspiRole role;
  std::string name, description;
  // No value and an empty string differ here: the first means the object lists no Text interface,
  // the second that it has one with nothing in it.
  std::optional<std::string> text;  // through the Text interface, when it has one
  atspi::StateSet states{};
};

// Finds objects by their accessible id. The constructor walks the window once and keeps a map from
// id to handle, while names, states and children are asked over the bus at each call. An object
// added after construction is therefore unknown to find, though find_below can still reach it. The
// client is held by reference and must outlive the reader.
class GalleryReader {
 public:
  GalleryReader(atspi::testing::Client& client, const Ref& window) : client_(client) {
    // emplace keeps the first object met under an id and drops later ones. Ids of parts repeat:
    // segment1 sits in both radio-chosen and radio-disabled, so this map can return only one of
    // the two, and parts are looked up with find_below instead.
    for (const auto& [path, ref] : client.reachable(window)) by_key_.emplace(id_of(ref), ref);
  }

  std::optional<Ref> find(const std::string& key) const {
    const auto at = by_key_.find(key);
    return at == by_key_.end() ? std::nullopt : std::optional(at->second);
  }
  // The first object keyed `key` below `from`, depth first.
  std::optional<Ref> find_below(const Ref& from, const std::string& key) const {
    // Each level costs one GetChildren call, plus one id read for each child tested. The start
    // object itself is not compared. With children A and B, all of A's subtree is searched before
    // B, so a match deep inside A wins over B itself.
    for (const Ref& c : client_.call<std::vector<Ref>>(from, atspi::kAccessible, "GetChildren")) {
      if (id_of(c) == key) return c;
      if (std::optional<Ref> deeper = find_below(c, key)) return deeper;
    }
    return std::nullopt;
  }
  // Gathers the object through several separate bus calls, so the result is not a snapshot of one
  // instant. The interface list is fetched first because it decides whether text may be asked for.
  ReadNode read(const Ref& ref) const {
    const auto states = client_.call<std::vector<std::uint32_t>>(ref, atspi::kAccessible, "GetState");
    const auto interfaces = client_.call<std::vector<std::string>>(ref, atspi::kAccessible, "GetInterfaces");
    std::optional<std::string> text;
    if (std::ranges::find(interfaces, atspi::kText) != interfaces.end()) {
      // An end offset of -1 asks for everything up to the end of the text.
      text = client_.call<std::string>(ref, atspi::kText, "GetText", std::int32_t{0}, std::int32_t{-1});
    }
    // AT-SPI sends a state set as two 32-bit words. Reading them with at() makes a shorter reply
    // throw rather than read past the vector.
    return ReadNode{.role = static_cast<AtspiRole>(client_.call<std::uint32_t>(ref, atspi::kAccessible, "GetRole")),
                    .name = client_.property<std::string>(ref, atspi::kAccessible, "Name"),
                    .description = client_.property<std::string>(ref, atspi::kAccessible, "Description"),
                    .text = std::move(text),
                    .states = {states.at(0), states.at(1)}};
  }

 private:
  std::string id_of(const Ref& ref) const { return client_.property<std::string>(ref, atspi::kAccessible, "AccessibleId"); }

  atspi::testing::Client& client_;
  std::map<std::string, Ref> by_key_;
};

TEST(KitGalleryScreenReader, ReadsEveryControlsRoleNameAndStates) {
  // The desktop is declared first because both the client and the window depend on its buses;
  // destruction runs in reverse, so they go before it.
  atspi::testing::Desktop desktop;
  atspi::testing::Client client(desktop.a11y.address());
  WindowSpec spec;
  spec.key = "gallery";
  spec.title = "Kit gallery";
  spec.size = Points{kelp_kit::GALLERY_WIDTH, kelp_kit::GALLERY_HEIGHT};
  testing::WindowRun run(std::move(spec), gallery_in_light);
  ASSERT_EQ(run.failure(), "");
  // The gallery's spinners and waiting bar keep the window drawing: it is read once shown.
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->presented_frames() > 0; }));

  desktop.launcher.set_screen_reader(true);
  // The root's children are asked for only after it has announced an added child. Asking earlier
  // could find the application without its window and fail the count below.
  ASSERT_TRUE(run.until([&] { return client.seen(atspi::kRootPath, "ChildrenChanged", "add"); }));
  const Ref plug = desktop.registry.wait_for_plug(1);
  // The plug supplies the application's bus name; joined with the fixed root path it addresses the
  // application's top object.
  const Ref root(plug.get<0>(), sdbus::ObjectPath(atspi::kRootPath));
  const auto windows = client.call<std::vector<Ref>>(root, atspi::kAccessible, "GetChildren");
  ASSERT_EQ(windows.size(), 1u);
  const GalleryReader reader(client, windows[0]);

  const struct {
    const char* key;
    const char* below;  // a part inside the control, keyed so; null: the control itself
    AtspiRole role;
    std::optional<std::string> name;  // none: not asked
    // States a row lists in neither set are not checked.
    std::vector<State> on, off;
    // Compared for every row, so a row that leaves it out requires an empty description.
    std::string description = "";
    // Left out, the text is not compared. When given, an object without the Text interface fails
    // too, since no value never equals a string.
    std::optional<std::string> text = std::nullopt;
  } cases[] = {
      // A push button is named by its label, which is read inside it as well.
      {"button-neutral-normal", nullptr, AtspiRole::push_button, "Neutral", {State::sensitive, State::focusable}, {}},
      {"button-neutral-normal", "label", AtspiRole::label, std::nullopt, {}, {}, "", "Neutral"},
      {"button-primary-hover", nullptr, AtspiRole::push_button, "Primary", {State::sensitive, State::focusable}, {}},
      {"button-strong-disabled", nullptr, AtspiRole::push_button, "Strong", {},
       {State::sensitive, State::enabled, State::focusable}},
      {"button-inert-normal", nullptr, AtspiRole::push_button, "Inert", {}, {State::sensitive, State::focusable}},
      {"icon-copy-normal", nullptr, AtspiRole::push_button, std::nullopt, {State::sensitive, State::focusable}, {}},
      {"icon-close-disabled", nullptr, AtspiRole::push_button, std::nullopt, {}, {State::sensitive}},
      {"checkbox-off", nullptr, AtspiRole::check_box, "Off", {State::sensitive, State::checkable}, {State::checked}},
      {"checkbox-on", nullptr, AtspiRole::check_box, "On", {State::checked}, {State::indeterminate}},
      {"checkbox-mixed", nullptr, AtspiRole::check_box, "Mixed", {State::indeterminate}, {State::checked}},
      {"checkbox-disabled-on", nullptr, AtspiRole::check_box, "Disabled on", {State::checked}, {State::sensitive}},
      {"switch-on", nullptr, AtspiRole::toggle_button, "On", {State::checked, State::sensitive}, {}},
      {"switch-off", nullptr, AtspiRole::toggle_button, "Off", {State::sensitive}, {State::checked}},
      {"switch-disabled", nullptr, AtspiRole::toggle_button, "Disabled", {State::checked}, {State::sensitive}},
      {"radio-chosen", "segment1", AtspiRole::radio_button, "Week", {State::checked, State::sensitive}, {}},
      {"radio-chosen", "segment0", AtspiRole::radio_button, "Day", {State::sensitive}, {State::checked}},
      {"radio-disabled", "segment1", AtspiRole::radio_button, "Week", {}, {State::sensitive, State::checked}},
      {"progress-part", nullptr, AtspiRole::progress_bar, "Upload", {}, {}, "12%"},
      {"progress-waiting", nullptr, AtspiRole::progress_bar, "Waiting", {}, {}},
      {"spinner-16", nullptr, AtspiRole::progress_bar, "Loading", {}, {}},
      {"radar-24", nullptr, AtspiRole::progress_bar, "Loading", {}, {}},
      // Built without an edit handler, the gallery's fields take no edits.
      {"field-filled", "input", AtspiRole::entry, "Search", {State::sensitive}, {State::editable}, "", "Hello there"},
      {"field-disabled", "input", AtspiRole::entry, "Search", {}, {State::sensitive}, "", "Disabled"},
      {"combo-field-trigger", nullptr, AtspiRole::combo_box, "Choose a microphone",
       {State::sensitive, State::expandable}, {State::expanded}, "", "USB microphone"},
      {"combo-disabled-trigger", nullptr, AtspiRole::combo_box, "Choose a microphone", {}, {State::sensitive}},
      {"gallery-menu-item3", nullptr, AtspiRole::check_menu_item, "Word count", {State::checked, State::sensitive}, {}},
      {"gallery-menu-item4", nullptr, AtspiRole::check_menu_item, "Timestamps", {State::sensitive}, {State::checked}},
      {"gallery-menu-item8", nullptr, AtspiRole::menu_item, "Unavailable", {}, {State::sensitive}},
      {"card-full", nullptr, AtspiRole::status_bar, "Report sent Thanks. It helps Talvo get better. Close Undo", {},
       {}, "Report sent"},
      {"card-full", "close", AtspiRole::push_button, "Close", {State::sensitive}, {}},
      {"gallery-dialog", nullptr, AtspiRole::dialog, "Report a problem", {}, {}, "Tell us what went wrong."},
      {"hint-filled", nullptr, AtspiRole::panel, "Ctrl k", {}, {}},
      {"chip-accent", nullptr, AtspiRole::status_bar, "Draft", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.below ? std::string(" / ") + c.below : ""));
    std::optional<Ref> ref = reader.find(c.key);
    // A missing object ends the whole test here, leaving later rows unread, while the EXPECT
    // checks below let the loop go on.
    ASSERT_TRUE(ref.has_value());
    // The control is found first and the part only inside it: for radio-disabled and segment1, the
    // search starts at radio-disabled and cannot land on the segment1 of radio-chosen.
    if (c.below) ref = reader.find_below(*ref, c.below);
    ASSERT_TRUE(ref.has_value());
    const ReadNode n = reader.read(*ref);
    EXPECT_EQ(n.role, c.role);
    if (c.name) {
      EXPECT_EQ(n.name, *c.name);
    }
    EXPECT_EQ(n.description, c.description);
    if (c.text) {
      EXPECT_EQ(n.text, c.text);
    }
    for (const State s : c.on) EXPECT_TRUE(atspi::has(n.states, s)) << atspi::state_name(s);
    for (const State s : c.off) EXPECT_FALSE(atspi::has(n.states, s)) << atspi::state_name(s);
  }

  // A fraction is announced to four places, within its range.
  const Ref part = *reader.find("progress-part");
  // The handle above is dereferenced unchecked because the progress-part row has already asserted
  // that it exists. The value agrees with that row's description: 0.1235 is 12.35 percent, shown
  // as 12%.
  EXPECT_DOUBLE_EQ(client.property<double>(part, atspi::kValue, "CurrentValue"), 0.1235);
  EXPECT_DOUBLE_EQ(client.property<double>(part, atspi::kValue, "MinimumValue"), 0.0);
  EXPECT_DOUBLE_EQ(client.property<double>(part, atspi::kValue, "MaximumValue"), 1.0);
}

}  // namespace
}  // namespace kelp::windows
