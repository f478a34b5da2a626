/*
 * Checks the way from input to what the overlay shows: labels for key events and chords, merging
 * and ageing in `OverlayState`, the choice of theme, and the recording of script events. Most
 * tests walk a table of cases and name the failing row. Times are plain numbers passed in, so
 * nothing waits on a real clock and the limits can be hit exactly.
 */
#include "kelp/tooling/keycaps/captions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/tooling/keycaps/script_input.h"

namespace kelp::tooling::keycaps {
namespace {

using el::overlay::CapTheme;

// The flags are passed by position as control, shift, alt, cmd, logo, which is not the order of
// the fields set below.
el::KeyEvent ev(el::Key key, bool ctrl = false, bool shift = false, bool alt = false, bool cmd = false,
                bool logo = false) {
  return {.key = std::move(key), .shift = shift, .cmd = cmd, .alt = alt, .ctrl = ctrl, .logo = logo};
}

// `name` has to be in the key table, since the looked-up code is dereferenced at once.
shortcuts::keys::Shortcut chord(std::string_view name, std::uint8_t modifiers) {
  return {.key = *shortcuts::keys::code_of_name(name), .modifiers = modifiers};
}

// Drops the ordinals, so that a case can list its expected captions as plain strings.
std::vector<std::string> texts(const Shown& shown) {
  std::vector<std::string> out;
  for (const ShownCaption& c : shown.captions) out.push_back(c.text);
  return out;
}

// Covers each kind of key that `key_label_of` tells apart. The "all four in order" row sets cmd
// and not ctrl, yet expects ⌃, because either flag counts as control. A space is kept as it is
// when typed and becomes ␣ only as part of a chord.
TEST(KeycapLabels, KeyEventsGiveTheirSymbols) {
  const struct {
    const char* name;
    el::KeyEvent event;
    std::optional<std::string> text;
    // False unless a row says otherwise, so only the typed-text rows set it.
    bool is_text = false;
  } cases[] = {
      {"enter", ev(el::NamedKey::Enter), "↩"},
      {"control shift escape", ev(el::NamedKey::Escape, true, true), "⌃⇧⎋"},
      {"all four in order", ev(el::NamedKey::Tab, false, true, true, true, true), "⌃⌥⇧⌘⇥"},
      {"page down", ev(el::NamedKey::PageDown), "⇟"},
      {"print screen", ev(el::NamedKey::PrintScreen, false, false, true), "⌥PrtSc"},
      {"context menu", ev(el::NamedKey::ContextMenu), "≣"},
      {"a command letter always shows control", ev(el::CommandKey{.ch = U'k'}), "⌃k"},
      {"a command space", ev(el::CommandKey{.ch = U' '}, false, true), "⌃⇧␣"},
      {"function key", ev(el::FunctionKey{.number = 5}, true), "⌃F5"},
      {"shift held alone", ev(el::ModifierChange{.modifier = el::ModifierKey::ShiftLeft, .pressed = true}), "⇧"},
      {"shift let go", ev(el::ModifierChange{.modifier = el::ModifierKey::ShiftLeft, .pressed = false}, false, true),
       std::nullopt},
      {"fn", ev(el::ModifierChange{.modifier = el::ModifierKey::Fn, .pressed = true}, true), "⌃fn"},
      {"shifted text stays text", ev(el::TextKey{.text = "a"}, false, true), "a", true},
      {"a typed space is kept", ev(el::TextKey{.text = " "}), " ", true},
      {"text with control is a chord", ev(el::TextKey{.text = "a"}, true), "⌃a"},
      {"a space with alt", ev(el::TextKey{.text = " "}, false, false, true), "⌥␣"},
  };
  for (const auto& c : cases) {
    const std::optional<Label> got = key_label_of(c.event);
    // Has to stop the test on a mismatch: the comparisons below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.text.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->text, *c.text) << c.name;
    EXPECT_EQ(got->is_text, c.is_text) << c.name;
  }
}

// Shows the three ways a key name is drawn: as a symbol from the table (pagedown), as its
// punctuation character (bracketleft gives "["), or as the name itself (f13). The modifiers come
// out in a fixed order, so Super | Alt still reads ⌥⌘.
TEST(KeycapLabels, ChordsUseSymbolsOrTheirNameAsWritten) {
  namespace M = shortcuts::keys::Modifiers;
  const struct {
    shortcuts::keys::Shortcut chord;
    std::string text;
  } cases[] = {
      {chord("bracketleft", M::Ctrl | M::Shift), "⌃⇧["},
      {chord("f13", M::Ctrl), "⌃f13"},
      {chord("z", M::Ctrl), "⌃z"},
      {chord("pagedown", M::Super | M::Alt), "⌥⌘⇟"},
      {chord("space", M::Shift), "⇧␣"},
      {chord("backquote", 0), "`"},
  };
  for (const auto& c : cases) EXPECT_EQ(chord_label_of(c.chord), c.text) << c.text;
}

// Each case records some input from time zero, then asks once what is visible at `at`. The times
// sit on or just beside the limits of 1.0 s for merging and 1.5 s for ageing.
TEST(KeycapCaptions, MergeCountAndAge) {
  namespace M = shortcuts::keys::Modifiers;
  const auto undo = chord("z", M::Ctrl);
  const struct {
    const char* name;
    std::function<void(OverlayState&)> record;
    double at;
    std::vector<std::string> shown;
  } cases[] = {
      {"typing runs into one caption",
       [](OverlayState& s) {
         record_key(s, ev(el::TextKey{.text = "h"}), 0.0);
         record_key(s, ev(el::TextKey{.text = "i"}), 0.9);
       },
       1.0, {"hi"}},
      {"a chord pressed three times is counted",
       [&](OverlayState& s) {
         // Each gap is 0.3 s, so the presses count up in one caption, which is displayed with ×3.
         for (double t : {0.0, 0.3, 0.6}) record_chord(s, undo, t);
       },
       0.7, {"⌃z ×3"}},
      {"the same chord 1.01 s later is a new caption",
       [&](OverlayState& s) {
         record_chord(s, undo, 0.0);
         record_chord(s, undo, 1.01);
       },
       1.1, {"⌃z", "⌃z"}},
      {"a chord between typing starts new captions",
       [&](OverlayState& s) {
         record_key(s, ev(el::TextKey{.text = "a"}), 0.0);
         // Only the last caption is considered for merging, so "b" does not rejoin "a" although
         // just 0.2 s lie between them.
         record_chord(s, undo, 0.1);
         record_key(s, ev(el::TextKey{.text = "b"}), 0.2);
       },
       0.3, {"a", "⌃z", "b"}},
      {"of four chords the newest three are shown",
       [](OverlayState& s) {
         record_chord(s, chord("a", M::Ctrl), 0.0);
         record_chord(s, chord("b", M::Ctrl), 0.1);
         record_chord(s, chord("c", M::Ctrl), 0.2);
         // All four are younger than 1.5 s at 0.4; ⌃a is left out by the limit of three, not by
         // its age.
         record_chord(s, chord("d", M::Ctrl), 0.3);
       },
       0.4, {"⌃b", "⌃c", "⌃d"}},
      {"1.49 s old is drawn", [&](OverlayState& s) { record_chord(s, undo, 0.0); }, 1.49, {"⌃z"}},
      {"1.5 s old is gone", [&](OverlayState& s) { record_chord(s, undo, 0.0); }, 1.5, {}},
      {"a merged caption stays longer",
       [](OverlayState& s) {
         record_key(s, ev(el::TextKey{.text = "o"}), 0.0);
         // Exactly one second apart still merges. At 2.4 the caption is 1.4 s old counted from
         // "k"; counted from "o" it would have been gone.
         record_key(s, ev(el::TextKey{.text = "k"}), 1.0);
       },
       2.4, {"ok"}},
      {"thirty typed characters show the last 23",
       [](OverlayState& s) {
         // The letters run a to z and then a to d. Dropping the first seven of the thirty leaves h
         // to z (19) and a to d (4), which makes the 23 after the ellipsis.
         for (int i = 0; i < 30; ++i)
           record_key(s, ev(el::TextKey{.text = std::string(1, static_cast<char>('a' + i % 26))}), i * 0.1);
       },
       3.0, {"…hijklmnopqrstuvwxyzabcd"}},
      {"three typed spaces",
       [](OverlayState& s) {
         // The stored label holds real spaces; they turn into ␣ in the display text.
         for (double t : {0.0, 0.1, 0.2}) record_key(s, ev(el::TextKey{.text = " "}), t);
       },
       0.3, {"␣␣␣"}},
      {"letting shift go adds nothing",
       [](OverlayState& s) {
         record_key(s, ev(el::ModifierChange{.modifier = el::ModifierKey::ShiftLeft, .pressed = true}, false, true),
                    0.0);
         // A second caption or a count of two here would mean that the release was taken for a
         // press.
         record_key(s, ev(el::ModifierChange{.modifier = el::ModifierKey::ShiftLeft, .pressed = false}), 0.1);
       },
       0.2, {"⇧"}},
  };
  for (const auto& c : cases) {
    // A fresh state for each case, as captions left from the case before could merge with its
    // first key.
    OverlayState s = start_state(true, false, KeysTheme::automatic);
    c.record(s);
    EXPECT_EQ(texts(visible_at(s, CapTheme::Dark, c.at)), c.shown) << c.name;
  }
}

// Follows the stored captions themselves, where the table above sees only display text. The second
// ⌃a goes into the first caption, which keeps ordinal 0 and takes the later time.
TEST(KeycapCaptions, OrdinalsStayWithACaptionAndAgedOnesAreDropped) {
  OverlayState s = start_state(true, false, KeysTheme::automatic);
  push(s, "⌃a", false, 0.0);
  push(s, "⌃a", false, 0.5);
  push(s, "⌃b", false, 0.6);
  ASSERT_EQ(s.captions->size(), 2u);
  EXPECT_EQ((*s.captions)[0], (KeyCaption{.label = "⌃a", .ordinal = 0, .time = 0.5, .count = 2}));
  EXPECT_EQ((*s.captions)[1].ordinal, 1u);
  // ⌃a is 1.55 s old here and goes, ⌃b is 1.45 s old and stays. The call also removes ⌃a from the
  // state, which the size below confirms.
  const Shown later = visible_at(s, CapTheme::Light, 2.05);
  EXPECT_EQ(later.captions, (std::vector<ShownCaption>{{.ordinal = 1, .text = "⌃b"}}));
  EXPECT_EQ(s.captions->size(), 1u);
  push(s, "⌃c", false, 2.1);
  // Two captions are left, but the new one gets 2: ordinals follow the counter, not the position.
  EXPECT_EQ(s.captions->back().ordinal, 2u);
}

// Also checks that each half of the state stays off unless asked for: keys recorded without
// captions and presses recorded without ripples are ignored.
TEST(KeycapCaptions, RipplesLiveAnEighthOfASecondAndOnlyWithPointer) {
  OverlayState pointer_only = start_state(false, true, KeysTheme::automatic);
  record_chord(pointer_only, chord("z", shortcuts::keys::Modifiers::Ctrl), 0.0);
  record_key(pointer_only, ev(el::TextKey{.text = "a"}), 0.0);
  add_ripple(pointer_only, {10, 20}, 0.0);
  add_ripple(pointer_only, {30, 40}, 0.05);
  EXPECT_EQ(visible_at(pointer_only, CapTheme::Dark, 0.11).ripples,
            (std::vector<ShownRipple>{{.ordinal = 0, .at = {10, 20}}, {.ordinal = 1, .at = {30, 40}}}));
  // The first ripple is exactly 0.12 s old and goes; the second is 0.07 s old and stays. The
  // earlier time has to be asked for first, since this call removes the ripple for good.
  EXPECT_EQ(visible_at(pointer_only, CapTheme::Dark, 0.12).ripples,
            (std::vector<ShownRipple>{{.ordinal = 1, .at = {30, 40}}}));
  EXPECT_TRUE(visible_at(pointer_only, CapTheme::Dark, 0.12).captions.empty());

  OverlayState keys_only = start_state(true, false, KeysTheme::automatic);
  add_ripple(keys_only, {10, 20}, 0.0);
  EXPECT_TRUE(visible_at(keys_only, CapTheme::Dark, 0.0).ripples.empty());
}

// `when_auto` counts only in the automatic rows; in the other two it is set to the opposite of the
// fixed theme, so a mix-up would show.
TEST(KeycapCaptions, TheFixedThemeWinsOverTheApplications) {
  const struct {
    KeysTheme fixed;
    CapTheme when_auto, want;
  } cases[] = {
      {KeysTheme::automatic, CapTheme::Light, CapTheme::Light},
      {KeysTheme::automatic, CapTheme::Dark, CapTheme::Dark},
      {KeysTheme::dark, CapTheme::Light, CapTheme::Dark},
      {KeysTheme::light, CapTheme::Dark, CapTheme::Light},
  };
  for (const auto& c : cases) {
    OverlayState s = start_state(true, true, c.fixed);
    EXPECT_EQ(visible_at(s, c.when_auto, 0).theme, c.want);
  }
}

// Runs one script through `record_script_event`. Releases, a raw key with modifiers but no
// transition, and the secondary button must leave no trace, which leaves four captions and one
// ripple out of eleven events.
TEST(KeycapScriptInput, PressesOfKeysChordsAndThePrimaryButtonAreRecorded) {
  namespace kind = script::kind;
  const std::uint8_t k = *shortcuts::keys::code_of_name("k");
  const std::vector<script::ScriptEvent> events = {
      {.time = 0.0, .kind = kind::RawKey{.modifiers = {.control = true}, .transition = script::KeyTransition{.key = k}}},
      {.time = 0.0, .kind = kind::RawKey{.modifiers = {.control = true},
                                         .transition = script::KeyTransition{.pressed = false, .key = k}}},
      {.time = 0.0, .kind = kind::RawKey{.modifiers = {.shift = true}}},
      {.time = 0.1, .kind = kind::GlobalShortcut{.chord = chord("p", shortcuts::keys::Modifiers::Alt)}},
      {.time = 0.2, .kind = kind::CodedKey{.key = el::NamedKey::Enter, .transition = {.pressed = true}}},
      {.time = 0.2, .kind = kind::CodedKey{.key = el::NamedKey::Enter, .transition = {.pressed = false}}},
      {.time = 0.3, .kind = kind::Key{.key = el::TextKey{.text = "x"}}},
      {.time = 0.3, .kind = kind::KeyRelease{.key = el::TextKey{.text = "x"}}},
      {.time = 0.4, .kind = kind::PrimaryPress{}},
      {.time = 0.45, .kind = kind::PrimaryRelease{}},
      {.time = 0.45, .kind = kind::SecondaryPress{}},
  };
  OverlayState s = start_state(true, true, KeysTheme::automatic);
  // The same point goes with every event, but only the primary press makes use of it.
  for (const script::ScriptEvent& e : events) record_script_event(s, e, {50, 60});
  const Shown shown = visible_at(s, CapTheme::Dark, 0.45);
  // The state holds all four captions, while `shown` has just the newest three; ⌃k is therefore
  // looked up in the state.
  EXPECT_EQ(s.captions->size(), 4u);
  EXPECT_EQ(texts(shown), (std::vector<std::string>{"⌥p", "↩", "x"}));
  EXPECT_EQ(s.captions->front().label, "⌃k");
  EXPECT_EQ(shown.ripples, (std::vector<ShownRipple>{{.ordinal = 0, .at = {50, 60}}}));
}

}  // namespace
}  // namespace kelp::tooling::keycaps
