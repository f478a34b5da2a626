/*
 * Builds dialogs through `Dialog::view` and checks the elements it appends, without a window or a
 * layout pass. The helpers reach each part by position: the second layer holds the panel, the
 * panel holds header then body, and the header's second child is the close button. A change in
 * that order therefore shows up in many tests at once. Handlers are called directly with a local
 * `DialogTestApp` as their state, and its counters tell which one ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp_kit/status/dialog.h"

namespace kelp_kit {
namespace {

using kelp::el::DismissFlag;
using kelp::el::HandlerStates;
using kelp::el::Length;
using kelp::el::StateRef;
using kelp::el::Tx;

// Separate counters, so a test can tell a dismissal from a press on the close button.
struct DialogTestApp {
  int closed = 0;
  int dismissed = 0;
};

// The handler captures nothing; the app it counts on arrives with the call, so one configuration
// works with any `DialogTestApp`.
ElementModifier dialog_test_close() {
  return [](El el) { return std::move(el).on_press([](DialogTestApp& app, Tx&) { ++app.closed; }); };
}

// Attaches its handler with the flag `Off`, which differs from the configuration's default. A
// panel that ends up with `OutsidePress` thus shows that the dialog replaced the flag.
ElementModifier dialog_test_dismiss() {
  return [](El el) {
    return std::move(el).on_dismiss(DismissFlag::Off, [](DialogTestApp& app, Tx&) { ++app.dismissed; });
  };
}

// An element without a key gives an empty string, so the list keeps one entry per element.
std::vector<std::string> dialog_test_keys(const std::vector<El>& list) {
  std::vector<std::string> keys;
  for (const El& el : list) keys.push_back(el.key().value_or(""));
  return keys;
}

// The report dialog's configuration: open, both callbacks, sized to its content.
DialogConfig dialog_test_report() {
  // The key is a stem: it yields `report-scrim`, `report-layer` and `report-dialog`. Description,
  // body and dismiss flag keep their defaults for tests to change.
  return {.key = "report",
          .title = "Report a problem",
          .dismiss = dialog_test_dismiss(),
          .close = dialog_test_close(),
          .max_width = 560,
          .open = true,
          .content_height = true};
}

// Starts from an empty list, which puts the scrim at 0 and the layer at 1, as the helpers below
// expect.
std::vector<El> dialog_test_layers(DialogConfig config, const KitTheme& theme) {
  std::vector<El> layers;
  Dialog::view(std::move(config), theme, layers);
  return layers;
}

// These return references into `layers`, so the caller must keep the list in a variable while
// using them. `at` throws if the dialog was closed and the list is empty.
const El& dialog_test_panel(const std::vector<El>& layers) { return layers.at(1).children().at(0); }
const El& dialog_test_header(const std::vector<El>& layers) { return dialog_test_panel(layers).children().at(0); }
const El& dialog_test_close_button(const std::vector<El>& layers) {
  return dialog_test_header(layers).children().at(1);
}

// Visibility depends on `open` alone: a closed dialog with both handlers appends nothing, and an
// open one without any still appends both layers.
TEST(KitDialogTest, AnOpenDialogAppendsItsScrimThenItsLayerAfterTheCallersLayers) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    bool open, dismiss, close;
    std::vector<std::string> keys;
  } cases[] = {
      {false, true, true, {"palette"}},
      {false, false, false, {"palette"}},
      {true, true, true, {"palette", "report-scrim", "report-layer"}},
      // Without a dismiss handler the dialog still shows.
      {true, false, true, {"palette", "report-scrim", "report-layer"}},
      {true, false, false, {"palette", "report-scrim", "report-layer"}},
  };
  for (const auto& k : cases) {
    DialogConfig config{.key = "report", .title = "Report a problem", .open = k.open};
    if (k.dismiss) config.dismiss = dialog_test_dismiss();
    if (k.close) config.close = dialog_test_close();
    std::vector<El> layers;
    // Stands for a layer the caller already had, which has to stay first and untouched.
    layers.push_back(El::group().key("palette"));
    Dialog::view(std::move(config), theme, layers);
    // The flags added to the message name the failing case, in the order open, dismiss, close.
    EXPECT_EQ(dialog_test_keys(layers), k.keys) << k.open << k.dismiss << k.close;
  }
}

TEST(KitDialogTest, WithoutADismissHandlerTheCloseButtonStillCloses) {
  const KitTheme theme = KitTheme::base(true);
  DialogConfig config = dialog_test_report();
  config.dismiss.reset();
  const std::vector<El> layers = dialog_test_layers(std::move(config), theme);
  ASSERT_EQ(layers.size(), 2u);
  // The panel is still given a dismiss flag in this case, and that must not create a handler.
  EXPECT_FALSE(dialog_test_panel(layers).handlers().on_dismiss.has_value());
  DialogTestApp app;
  Tx tx;
  // Runs the press handler directly, with the app as its first state and no second one.
  dialog_test_close_button(layers).handlers().on_press(HandlerStates{StateRef::of(app), std::nullopt}, tx);
  EXPECT_EQ(app.closed, 1);
}

// Checks the two layers as a pair: both are absolute and fill the window, but only the scrim is
// hidden from accessibility.
TEST(KitDialogTest, TheScrimCoversTheWindowOutOfTheAccessibilityTree) {
  const KitTheme theme = KitTheme::base(false);
  const std::vector<El> layers = dialog_test_layers(dialog_test_report(), theme);
  const El& scrim = layers.at(0);
  const auto s = scrim.style().expand();
  EXPECT_EQ(s.position, box_layout::Position::Absolute);
  EXPECT_EQ(s.inset.left, Length::points(0));
  EXPECT_EQ(s.inset.top, Length::points(0));
  // Percentages are fractions, so 1 means the full width.
  EXPECT_EQ(s.size.width, Length::percent(1));
  EXPECT_EQ(s.size.height, Length::percent(1));
  EXPECT_EQ(scrim.paint().background, theme.colors.scrim);
  EXPECT_TRUE(scrim.hidden_from_access());
  ASSERT_TRUE(scrim.spring().has_value());
  EXPECT_EQ(scrim.spring()->duration, 0.25f);
  EXPECT_EQ(scrim.spring()->bounce, 0.0f);
  // The panel hangs from the second layer, not from the scrim.
  EXPECT_TRUE(scrim.children().empty());

  const El& layer = layers.at(1);
  const auto l = layer.style().expand();
  EXPECT_EQ(l.position, box_layout::Position::Absolute);
  EXPECT_EQ(l.size.width, Length::percent(1));
  EXPECT_EQ(l.size.height, Length::percent(1));
  // The padding is what keeps the panel off the edges. In a window 420 points wide a panel with a
  // maximum of 480 gets 420 - 2 * 16 = 388; in one 1000 wide it stops at 480 and is centred.
  EXPECT_EQ(l.padding.left, Length::points(16));
  EXPECT_EQ(l.padding.top, Length::points(16));
  EXPECT_EQ(l.align_items, box_layout::Align::of(kelp::el::item_align::center));
  EXPECT_EQ(l.justify_content, box_layout::Align::of(kelp::el::content_align::center));
  // The layer holds the dialog itself, so hiding it would hide the dialog from assistive
  // technology.
  EXPECT_FALSE(layer.hidden_from_access());
  ASSERT_EQ(layer.children().size(), 1u);
  EXPECT_EQ(layer.children()[0].key(), "report-dialog");
}

TEST(KitDialogTest, ThePanelIsALabelledDialogOfTheConfiguredSize) {
  // A derived theme in place of a base one. The colour checks below compare with this theme's own
  // fields, so they hold whatever colours the derivation gives.
  const KitTheme theme = KitTheme::derive({.background = {0.01096009f, 0.009134057f, 0.01850022f, 1},
                                           .text = {0.8549927f, 0.8227859f, 0.9301109f, 1},
                                           .accent = {0.3813261f, 0.2581829f, 1, 1}},
                                          focus_ring::Accent{});
  const struct {
    float max_width;
    bool content_height;
    Length height;
  } cases[] = {{480, false, Length::points(368)}, {560, true, Length::auto_()}};
  // The case without `content_height` gets the fixed 368 points; the other leaves the height
  // automatic so that the content decides it.
  for (const auto& k : cases) {
    const std::vector<El> layers = dialog_test_layers({.key = "report",
                                                       .title = "Report a problem",
                                                       .max_width = k.max_width,
                                                       .open = true,
                                                       .content_height = k.content_height},
                                                      theme);
    const El& panel = dialog_test_panel(layers);
    EXPECT_EQ(panel.role(), "dialog");
    EXPECT_EQ(panel.key(), "report-dialog");
    EXPECT_EQ(panel.label(), "Report a problem");
    const auto s = panel.style().expand();
    EXPECT_EQ(s.flex_direction, kelp::el::FlexDirection::Column);
    EXPECT_EQ(s.size.width, Length::percent(1));
    // The width is full and only the maximum comes from the configuration, so the panel can shrink
    // in a narrow window.
    EXPECT_EQ(s.max_size.width, Length::points(k.max_width));
    EXPECT_EQ(s.size.height, k.height);
    EXPECT_EQ(panel.paint().background, theme.colors.layer_1);
    EXPECT_EQ(panel.paint().radii[0], 6);
    EXPECT_EQ(panel.paint().radii[2], 6);
    // Guards the two lookups that follow: the theme's medium shadow comes first, then one in the
    // hairline colour that outlines the panel.
    ASSERT_EQ(panel.decoration()->shadows.size(), 2u);
    EXPECT_EQ(panel.decoration()->shadows[0], theme.shadows.shadow_md[0]);
    EXPECT_EQ(panel.decoration()->shadows[1].color, theme.colors.hairline);
    ASSERT_TRUE(panel.spring().has_value());
    EXPECT_EQ(panel.spring()->duration, 0.25f);
    // The panel has a spring but no presence of its own.
    EXPECT_EQ(panel.presence(), nullptr);
    ASSERT_EQ(panel.children().size(), 2u);
    EXPECT_EQ(panel.children()[0].key(), "header");
    EXPECT_EQ(panel.children()[1].key(), "body");
  }
}

// One optional field changes three things: the title's size and spacing, a second text in the
// block, and the panel's accessible description.
TEST(KitDialogTest, ADescriptionEnlargesTheTitleAndDescribesThePanel) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<std::string> description;
    float size, line_height, letter_spacing;
    // How many texts the title block holds: the title alone, or title and description.
    std::size_t texts;
  } cases[] = {{std::nullopt, 13, 16, 0, 1}, {"Tell us what went wrong.", 15, 20, -0.13f, 2}};
  for (const auto& k : cases) {
    DialogConfig config = dialog_test_report();
    config.description = k.description;
    const std::vector<El> layers = dialog_test_layers(std::move(config), theme);
    const El& panel = dialog_test_panel(layers);
    const El& header = dialog_test_header(layers);
    const auto hs = header.style().expand();
    EXPECT_EQ(hs.flex_direction, kelp::el::FlexDirection::Row);
    EXPECT_EQ(hs.size.width, Length::percent(1));
    EXPECT_EQ(hs.padding.right, Length::points(16));
    EXPECT_EQ(hs.align_items, box_layout::Align::of(kelp::el::item_align::flex_start));
    const El& block = header.children().at(0);
    // The block has no key, so it is reached by its place before the close button.
    EXPECT_FALSE(block.key().has_value());
    // Growing to fill the row pushes the close button to the right edge.
    EXPECT_EQ(block.style().expand().flex_grow, 1.0f);
    EXPECT_EQ(block.style().expand().gap.height, Length::points(4));
    ASSERT_EQ(block.children().size(), k.texts);
    const kelp::el::TextBody* title = block.children()[0].text_body();
    EXPECT_EQ(title->text, "Report a problem");
    EXPECT_EQ(title->style.size, k.size);
    // The weight is the same in both cases; only size, line height and letter spacing vary.
    EXPECT_EQ(title->style.weight, 500.0f);
    EXPECT_EQ(title->style.line_height, k.line_height);
    EXPECT_EQ(title->style.letter_spacing, k.letter_spacing);
    EXPECT_EQ(title->color, theme.colors.label);
    if (!k.description) {
      // An element may have no visual record at all, so that is tested before looking inside it.
      EXPECT_FALSE(panel.visual() && panel.visual()->access.extras);
      // Without a description there is no second text to read, and the lookups below would go past
      // the end.
      continue;
    }
    EXPECT_EQ(panel.visual()->access.extras->description, *k.description);
    const kelp::el::TextBody* description = block.children()[1].text_body();
    EXPECT_EQ(description->text, *k.description);
    EXPECT_EQ(description->style.size, 13.0f);
    EXPECT_EQ(description->style.weight, 400.0f);
    // The description is set on the same 20-point line as the enlarged title, while its size stays
    // at 13.
    EXPECT_EQ(description->style.line_height, 20.0f);
    EXPECT_EQ(description->color, theme.colors.text_muted);
  }
}

// The button is drawn with or without a close handler; only its press handler depends on the
// configuration.
TEST(KitDialogTest, TheCloseButtonIsASmallGhostIconButtonPulledIntoTheCorner) {
  const KitTheme theme = KitTheme::base(false);
  for (const bool with_close : {false, true}) {
    DialogConfig config = dialog_test_report();
    if (!with_close) config.close.reset();
    const std::vector<El> layers = dialog_test_layers(std::move(config), theme);
    const El& close = dialog_test_close_button(layers);
    EXPECT_EQ(close.key(), "close");
    EXPECT_EQ(close.role(), "button");
    const auto s = close.style().expand();
    // The dialog applies this size and the margins after the caller's modifier, so a modifier
    // cannot change them.
    EXPECT_EQ(s.size.width, Length::points(20));
    EXPECT_EQ(s.size.height, Length::points(20));
    // With the header's padding of 16, a margin of -2 puts the button 16 - 2 = 14 points from the
    // panel's top and right edges.
    EXPECT_EQ(s.margin.top, Length::points(-2));
    EXPECT_EQ(s.margin.right, Length::points(-2));
    EXPECT_EQ(s.margin.left, Length::points(0));
    // Size 2 of the icon buttons: a 6-point corner and a 16-point icon, no fill.
    EXPECT_EQ(close.paint().radii[0], 6);
    EXPECT_EQ(close.paint().background, Color{});
    const El& icon = close.children().at(0);
    // Compares addresses, so the button must draw the theme's own icon, not an equal copy.
    EXPECT_EQ(icon.decoration()->icon, &theme.icons.icon_close->drawing);
    EXPECT_EQ(icon.style().expand().size.width, Length::points(16));
    EXPECT_EQ(icon.decoration()->icon_tint, theme.colors.label);
    EXPECT_EQ(static_cast<bool>(close.handlers().on_press), with_close);
  }
}

// The flag comes from the configuration, not from the modifier that attached the handler.
TEST(KitDialogTest, TheDismissHandlerTakesTheConfiguredFlag) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<DismissFlag> flag;
    DismissFlag expected;
  } cases[] = {{std::nullopt, DismissFlag::OutsidePress},
               {DismissFlag::OutsidePress, DismissFlag::OutsidePress},
               {DismissFlag::Off, DismissFlag::Off}};
  for (const auto& k : cases) {
    DialogConfig config = dialog_test_report();
    if (k.flag) config.dismiss_flag = *k.flag;
    const std::vector<El> layers = dialog_test_layers(std::move(config), theme);
    const auto& dismiss = dialog_test_panel(layers).handlers().on_dismiss;
    // Even with `Off` the handler stays attached; only the treatment of outside presses changes.
    ASSERT_TRUE(dismiss.has_value());
    EXPECT_EQ(dismiss->dismiss_flag, k.expected);
    DialogTestApp app;
    Tx tx;
    dismiss->fn(HandlerStates{StateRef::of(app), std::nullopt}, tx);
    EXPECT_EQ(app.dismissed, 1);
    // Dismissing does not run the close handler as well; a caller that wants both to close the
    // dialog attaches both.
    EXPECT_EQ(app.closed, 0);
  }
}

// The empty case matters too: a dialog without content still has its body element, so the panel
// keeps two children.
TEST(KitDialogTest, TheBodyHoldsTheCallersElementsInOrderAndFillsThePanel) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::vector<std::string> keys;
  } cases[] = {{{}}, {{"reason"}}, {{"reason", "meant", "send-recording"}}};
  for (const auto& k : cases) {
    // `content_height` is left false, so this panel has the fixed height that the body fills below
    // the header.
    DialogConfig config{.key = "report", .title = "Report a problem", .open = true};
    for (const std::string& key : k.keys) config.body.push_back(El::group().key(key));
    const std::vector<El> layers = dialog_test_layers(std::move(config), theme);
    const El& body = dialog_test_panel(layers).children().at(1);
    EXPECT_EQ(body.key(), "body");
    const auto s = body.style().expand();
    EXPECT_EQ(s.size.width, Length::percent(1));
    // Grow and shrink of 1 let the body take the height the header leaves, and give way when there
    // is less.
    EXPECT_EQ(s.flex_grow, 1.0f);
    EXPECT_EQ(s.flex_shrink, 1.0f);
    // Comparing the whole key list checks order and count together, so a lost, repeated or wrapped
    // element fails.
    EXPECT_EQ(dialog_test_keys(body.children()), k.keys);
  }
}

}  // namespace
}  // namespace kelp_kit
