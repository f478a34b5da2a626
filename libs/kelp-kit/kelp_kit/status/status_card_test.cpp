/*
 * Checks the card and region by building them with a derived theme and reading the element tree
 * back: keys, styles, paint, text and handlers. Nothing is laid out or drawn, so the numbers are
 * the requested values and not measured sizes. Small helpers list or find children by key, and the
 * tests reach deeper parts by their fixed position in the tree. The close test also runs the press
 * handler against a small app state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/status/status_card.h"

namespace kelp_kit {
namespace {

using kelp::el::HandlerStates;
using kelp::el::Length;
using kelp::el::StateRef;
using kelp::el::Tx;

// Stands in for the application state; the close handler counts its presses here.
struct StatusCardTestApp {
  int closed = 0;
};

KitTheme status_card_test_theme() {
  // Three base colours and the accent focus ring choice are enough, as `derive` fills in the rest.
  // Expected colours are then read from the same theme instead of being written out as numbers.
  return KitTheme::derive({.background = {1, 0.9822506f, 0.9473066f, 1},
                           .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                           .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}},
                          focus_ring::Accent{});
}

std::vector<std::string> status_card_test_keys(const El& el) {
  std::vector<std::string> keys;
  // A child without a key is listed by its role in brackets, so the unkeyed title shows up as
  // "(text)" in the expected lists.
  for (const El& c : el.children()) keys.push_back(c.key().value_or("(" + std::string(c.role()) + ")"));
  return keys;
}

// Looks at direct children and returns the first match, or null. The pointer refers into `el`, so
// the element must outlive it. A child with no key never matches.
const El* status_card_test_child(const El& el, std::string_view key) {
  for (const El& c : el.children()) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

Modifiers status_card_test_close() {
  Modifiers m;
  // A modifier takes the element and returns it changed. This one attaches a press handler typed
  // on the test's app state, the same route a real caller uses for its close action.
  m.emplace_back([](El el) { return std::move(el).on_press([](StatusCardTestApp& app, Tx&) { ++app.closed; }); });
  return m;
}

El status_card_test_button(std::string label, const KitTheme& t) {
  return Button::view({.label = std::move(label), .kind = ButtonKind::Outline}, t);
}

// Each row gives the parts switched on, then the child keys expected in the card, its top row and
// its text column. The lists are compared whole, so a stray or misplaced part fails as well as an
// absent one.
TEST(KitStatusCardTest, OptionalPartsAppearOnlyWhenGiven) {
  const KitTheme theme = status_card_test_theme();
  const struct {
    bool icon, description, close;
    std::size_t actions;
    std::vector<std::string> card, top, content;
  } cases[] = {
      {false, false, false, 0, {"top"}, {"content"}, {"(text)"}},
      {true, false, false, 0, {"top"}, {"icon", "content"}, {"(text)"}},
      {false, true, false, 0, {"top"}, {"content"}, {"(text)", "description"}},
      {false, false, true, 0, {"top"}, {"content", "close"}, {"(text)"}},
      {false, false, false, 2, {"top", "actions"}, {"content"}, {"(text)"}},
      {true, true, true, 1, {"top", "actions"}, {"icon", "content", "close"}, {"(text)", "description"}},
  };
  for (const auto& k : cases) {
    StatusCardConfig config{.title = "Report sent", .key = "report-sent"};
    if (k.icon) config.icon = El::icon(theme.icons.icon_check->drawing, 16);
    if (k.description) config.description = "Thanks. It helps Talvo get better.";
    // An empty modifier list is enough to show the button: what counts is that the optional holds
    // a value, not what is in it.
    if (k.close) config.close = Modifiers{};
    for (std::size_t i = 0; i < k.actions; ++i) config.actions.push_back(status_card_test_button("Undo", theme));
    const El card = StatusCard::view(std::move(config), theme);
    EXPECT_EQ(status_card_test_keys(card), k.card) << k.icon << k.description << k.close << k.actions;
    // The top row is the first child with or without actions, so index 0 holds for each case.
    const El& top = card.children().at(0);
    EXPECT_EQ(status_card_test_keys(top), k.top) << k.icon << k.description << k.close << k.actions;
    // The icon slot comes before the text column when there is one, which moves the column from
    // index 0 to index 1.
    EXPECT_EQ(status_card_test_keys(top.children().at(k.icon ? 1 : 0)), k.content);
  }
}

// Uses the smallest config, a title and a key, so what is checked here is what a card has without
// its optional parts.
TEST(KitStatusCardTest, TheCardIsAStatusOfFixedWidthThatSlidesOneHeightDown) {
  const KitTheme theme = status_card_test_theme();
  const El card = StatusCard::view({.title = "Report sent", .key = "report-sent"}, theme);
  EXPECT_EQ(card.role(), "status");
  EXPECT_EQ(card.key(), "report-sent");
  // The title doubles as the card's accessible description, apart from the visible text.
  EXPECT_EQ(card.visual()->access.extras->description, "Report sent");
  const auto s = card.style().expand();
  EXPECT_EQ(s.flex_direction, kelp::el::FlexDirection::Column);
  EXPECT_EQ(s.size.width, Length::points(320));
  EXPECT_EQ(s.padding.left, Length::points(12));
  EXPECT_EQ(s.padding.bottom, Length::points(12));
  EXPECT_EQ(s.gap.height, Length::points(12));
  EXPECT_EQ(card.paint().radii[0], 8);
  EXPECT_EQ(card.paint().radii[3], 8);
  EXPECT_EQ(card.paint().background, theme.colors.layer_1);
  // The small drop shadow, its hairline layer in the theme's hairline colour.
  ASSERT_EQ(card.decoration()->shadows.size(), 2u);
  // The first layer must come through unchanged. For the second just the colour is compared, since
  // that is the part tied to the theme's hairline.
  EXPECT_EQ(card.decoration()->shadows[0], theme.shadows.shadow_sm[0]);
  EXPECT_EQ(card.decoration()->shadows[1].color, theme.colors.hairline);
  // This spring is separate from the enter and exit timings of the presence checked below.
  ASSERT_TRUE(card.spring().has_value());
  EXPECT_EQ(card.spring()->duration, 0.28f);
  EXPECT_EQ(card.spring()->bounce, 0.0f);

  const kelp_motion::PresenceSpec* p = card.presence();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->enter_duration, 0.3f);
  EXPECT_EQ(p->exit_duration, 0.24f);
  EXPECT_EQ(p->enter_bounce, 0.0f);
  EXPECT_EQ(p->exit_bounce, 0.0f);
  EXPECT_EQ(p->exit_flag, 1);
  // Enter and exit share one look, so both run through the same checks. The fields the card leaves
  // unset (blur, fade, reveal edge and `wide`) are checked too, to pin down that the slide brings
  // no other effect with it.
  for (const kelp_motion::Look& look : {p->enter, p->exit}) {
    EXPECT_EQ(look.opacity, 1.0f);
    EXPECT_EQ(look.scale, 1.0f);
    EXPECT_EQ(look.anchor, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(look.offset, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(look.blur, 0.0f);
    EXPECT_EQ(look.fade, 1.0f);
    EXPECT_FALSE(look.reveal_edge.has_value());
    EXPECT_EQ(look.wide, 0);
  }
}

// Covers both text lines and the column that holds them. No icon is given, so the text column is
// the first child of the top row.
TEST(KitStatusCardTest, TitleTruncatesOnOneLineAndTheDescriptionWraps) {
  const KitTheme theme = status_card_test_theme();
  const El card = StatusCard::view(
      {.title = "The report was not taken back", .key = "report-undo-failed", .description = "Try again in a moment."},
      theme);
  const El& top = card.children().at(0);
  EXPECT_EQ(top.style().expand().flex_direction, kelp::el::FlexDirection::Row);
  EXPECT_EQ(top.style().expand().size.width, Length::percent(1));
  EXPECT_EQ(top.style().expand().gap.width, Length::points(12));
  const El& content = top.children().at(0);
  const auto cs = content.style().expand();
  EXPECT_EQ(cs.flex_direction, kelp::el::FlexDirection::Column);
  // `flex(1)` has to set both grow and shrink; together with the zero minimum width this lets the
  // column take the free space and give way to a long title.
  EXPECT_EQ(cs.flex_grow, 1.0f);
  EXPECT_EQ(cs.flex_shrink, 1.0f);
  EXPECT_EQ(cs.min_size.width, Length::points(0));
  EXPECT_EQ(cs.gap.height, Length::points(4));

  const kelp::el::TextBody* title = content.children().at(0).text_body();
  EXPECT_EQ(title->text, "The report was not taken back");
  EXPECT_EQ(title->style.size, 13.0f);
  EXPECT_EQ(title->style.weight, 500.0f);
  // The line height of 20 is the card's override on the strong body style; size and weight come
  // from the theme.
  EXPECT_EQ(title->style.line_height, 20.0f);
  EXPECT_EQ(title->color, theme.colors.label);
  EXPECT_EQ(title->truncate, 1);
  EXPECT_EQ(title->wrap, 0);

  const El& description = content.children().at(1);
  EXPECT_EQ(description.text_body()->text, "Try again in a moment.");
  // The description takes the theme's body style as it is, so the whole style can be compared at
  // once.
  EXPECT_EQ(description.text_body()->style, theme.text_styles.body);
  EXPECT_EQ(description.text_body()->color, theme.colors.text_muted);
  EXPECT_EQ(description.text_body()->wrap, 1);
  EXPECT_EQ(description.style().expand().size.width, Length::percent(1));
}

// The caller's icon keeps its own key inside the slot, which is keyed "icon" whatever it holds.
TEST(KitStatusCardTest, TheIconSlotCentresTheCallersIcon) {
  const KitTheme theme = status_card_test_theme();
  const El card = StatusCard::view(
      {.icon = El::icon(theme.icons.icon_check->drawing, 16).key("check"), .title = "Report sent", .key = "report-sent"},
      theme);
  const El& slot = card.children().at(0).children().at(0);
  EXPECT_EQ(slot.key(), "icon");
  EXPECT_EQ(slot.style().expand().size.width, Length::points(16));
  EXPECT_EQ(slot.style().expand().size.height, Length::points(20));
  EXPECT_EQ(status_card_test_keys(slot), std::vector<std::string>{"check"});
}

TEST(KitStatusCardTest, TheCloseButtonCarriesTheCallersHandlerAndRelativePressOverlay) {
  KitTheme theme = status_card_test_theme();
  // The two overlays get different colours and alphas, so that a mix-up between them, or a changed
  // press colour, shows in the checks below.
  theme.colors.hover_overlay = {0, 0, 0, 0.05f};
  theme.colors.press_overlay = {0.1f, 0.2f, 0.3f, 0.08f};
  const El card =
      StatusCard::view({.title = "Report sent", .key = "report-sent", .close = status_card_test_close()}, theme);
  const El* close = status_card_test_child(card.children().at(0), "close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->role(), "button");
  EXPECT_EQ(close->label(), "Close");
  EXPECT_EQ(close->style().expand().size.width, Length::points(20));
  EXPECT_EQ(close->style().expand().size.height, Length::points(20));
  EXPECT_EQ(close->paint().radii[0], 4);
  EXPECT_EQ(close->control()->focusable, 1);
  // The ring's three values are its colour, a width of 2 and an offset of 0, as the card passes
  // them.
  EXPECT_EQ(close->control()->focus_ring, (kelp::el::FocusRing{theme.colors.focus_ring, 2, 0}));
  EXPECT_EQ(close->paint().further_colors[0], theme.colors.hover_overlay);
  const Color press = close->paint().further_colors[1];
  EXPECT_EQ(press.r, 0.1f);
  // The press overlay lies on top of the hover overlay, so its alpha is cut down until both
  // together give the theme's 0.08. That is (0.08 - 0.05) / (1 - 0.05) = 0.03 / 0.95, about
  // 0.0316; check: 0.05 + 0.95 * 0.0316 = 0.08.
  EXPECT_NEAR(press.a, 0.03 / 0.95, 1e-6);
  const El& icon = close->children().at(0);
  // Compares addresses: the element points at the theme's drawing itself, not at a copy.
  EXPECT_EQ(icon.decoration()->icon, &theme.icons.icon_close->drawing);
  EXPECT_EQ(icon.decoration()->icon_tint, theme.colors.icon_muted);
  EXPECT_EQ(icon.style().expand().size.width, Length::points(16));

  StatusCardTestApp app;
  Tx tx;
  // Calls the handler directly with a reference to the app state, without a window or an input
  // event. The count of 1 shows that the caller's modifier reached the button.
  close->handlers().on_press(HandlerStates{StateRef::of(app), std::nullopt}, tx);
  EXPECT_EQ(app.closed, 1);
}

// The row is looked up by key because it follows the top row in the card and exists only when
// there are actions.
TEST(KitStatusCardTest, ActionsLineUpWithTheTitleInTheirOrder) {
  const KitTheme theme = status_card_test_theme();
  std::vector<El> actions;
  actions.push_back(status_card_test_button("Try again", theme));
  actions.push_back(status_card_test_button("Undo", theme));
  const El card =
      StatusCard::view({.title = "Report sent", .actions = std::move(actions), .key = "report-sent"}, theme);
  const El* row = status_card_test_child(card, "actions");
  ASSERT_NE(row, nullptr);
  const auto s = row->style().expand();
  // 28 is the icon slot of 16 plus the gap of 12. This card has no icon, so the indent is shown
  // not to depend on one.
  EXPECT_EQ(s.padding.left, Length::points(28));
  EXPECT_EQ(s.gap.width, Length::points(8));
  EXPECT_EQ(s.flex_wrap, box_layout::FlexWrap::Wrap);
  ASSERT_EQ(row->children().size(), 2u);
  const char* labels[] = {"Try again", "Undo"};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(row->children()[i].role(), "button");
    // The button's text sits in its child keyed "label"; comparing by index proves that the
    // caller's order is kept.
    EXPECT_EQ(status_card_test_child(row->children()[i], "label")->text_body()->text, labels[i]);
  }
}

// Runs with no cards, one and three. An empty region still keeps its role, key, label and place,
// and the cards stay in the order given.
TEST(KitStatusCardTest, TheRegionStacksCardsInTheBottomRightCorner) {
  const KitTheme theme = status_card_test_theme();
  const struct {
    std::vector<std::string> keys;
  } cases[] = {{{}}, {{"report-sent"}}, {{"report-sent", "report-undo-failed", "copied"}}};
  for (const auto& k : cases) {
    std::vector<El> cards;
    for (const std::string& key : k.keys) cards.push_back(StatusCard::view({.title = "Report sent", .key = key}, theme));
    const El region = StatusCard::region(std::move(cards));
    EXPECT_EQ(region.role(), "region");
    EXPECT_EQ(region.key(), "toast-region");
    EXPECT_EQ(region.label(), "Notifications");
    EXPECT_EQ(status_card_test_keys(region), k.keys);
    const auto s = region.style().expand();
    EXPECT_EQ(s.position, box_layout::Position::Absolute);
    EXPECT_EQ(s.inset.right, Length::points(32));
    EXPECT_EQ(s.inset.bottom, Length::points(48));
    // Left and top stay automatic, so the region is held by its right and bottom insets alone.
    EXPECT_EQ(s.inset.left, Length::auto_());
    EXPECT_EQ(s.inset.top, Length::auto_());
    EXPECT_EQ(s.gap.height, Length::points(12));
  }
}

}  // namespace
}  // namespace kelp_kit
