/*
 * Draws the feed as a virtual list over `transcripts.feed`, in which each row is one alternative
 * of a variant. The list asks for a key and an element by index; `feed_row` hands back a memoised
 * element where it can and otherwise goes through `build_feed_row`, which frames the row, to
 * `feed_row_content`, which picks the view for its type. The row key names the row both to the
 * list and to the memo, so it has to identify the content and not the position. The menu and the
 * dialog are collected apart and added after the scrolling part.
 */
#include "main_window/transcripts_page.h"

#include <cstdio>

#include "kelp/commit/memoise.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/menus/menu_button.h"
#include "main_window/blocks.h"
#include "main_window/feed_row_source.h"
#include "main_window/formats.h"
#include "main_window/look.h"
#include "main_window/report_dialog_view.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;

// `button` and `key` are set together or not at all: `empty_button` makes a string from `key`,
// which must not be null. The body owns its text because it can be put together at run time, while
// the other texts are literals.
struct EmptyText {
  const char* title;
  std::string body;
  const char* button = nullptr;
  const char* key = nullptr;
};

// `Entries` has rows to show instead of a card, so it leaves the switch and gets blank text. An
// account that is not ready reads the same as a loading history.
EmptyText empty_text(const MainWindow& w, FeedState state) {
  switch (state) {
    case FeedState::SignedOut: return {"Sign in to see your history", "", "Sign in", "empty-sign-in"};
    case FeedState::SigningIn: return {"Signing in", "Continue in your browser."};
    case FeedState::AccountNotReady:
    case FeedState::Loading: return {"Loading history\u2026", ""};
    case FeedState::NoTranscripts:
      // The label comes from the saved shortcut, so the hint follows the user's own setting.
      return {"No transcripts yet", "Hold " + w.link->store().saved.shortcut.label() + " in any app to dictate."};
    case FeedState::HistoryOff: return {"History is off", "", "Open Settings", "empty-settings"};
    case FeedState::NoMatches:
      return {"No transcripts match", "Try other words or a longer time range.", "Clear search", "empty-clear-search"};
    case FeedState::Entries: break;
  }
  return {"", ""};
}

// Call it only for a text with a button. The key does two jobs: it names the element and selects
// the action on press. A key changed in `empty_text` has to change here as well, since a key not
// named here ends in the last branch and clears the search.
El empty_button(const EmptyText& text, const KitTheme& t) {
  const std::string key = text.key;
  kelp_kit::Modifiers mods;
  mods.push_back([key](El e) {
    return std::move(e).key(key).on_press([key](MainWindow& s, Tx&) {
      if (key == "empty-sign-in") {
        // Asked again at the press, because the state may have moved on since the card was drawn;
        // a sign-in is not started during a sign-out.
        if (s.link->controller().auth == Auth::SignedOut && !s.link->controller().signing_out) s.link->ask(Ask::BeginSignIn);
      } else if (key == "empty-settings") {
        s.show_page(kPageSettings);
      } else {
        s.clear_search();
      }
    });
  });
  const ButtonKind kind = key == "empty-sign-in" ? ButtonKind::Primary : ButtonKind::Neutral;
  return kelp_kit::Button::view(ButtonConfig{.label = text.button, .modifiers = std::move(mods), .size = 2, .kind = kind}, t)
      .margin_top(10);
}

El empty_card_row(const MainWindow& w, FeedState state, const KitTheme& t) {
  const EmptyText text = empty_text(w, state);
  El card = feed_card(t).padding_y(40).padding_x(24).align_items(center).gap(6).child(
      centred(El::text(text.title).text_style(t.text_styles.large_strong).color(t.colors.label).wrap()));
  // Left out when blank, as for `SignedOut`, so that no empty line and gap stand between title and
  // button.
  if (!text.body.empty()) {
    card = std::move(card).child(centred(El::text(text.body)
                                             .text_style(t.text_styles.body)
                                             .color(t.colors.text_muted)
                                             .wrap()
                                             .max_width(420)));
  }
  if (text.button) card = std::move(card).child(empty_button(text, t));
  return El::column().padding_top(24).child(std::move(card));
}

// The label is made from the date and from the local day at the time of building, so one date can
// read differently a day later.
El day_heading(std::chrono::year_month_day day, const KitTheme& t) {
  kelp_kit::TextStyle style = text_style(11, 600, 16);
  style.letter_spacing = 0.6f;
  return El::group().padding_top(24).padding_bottom(8).padding_x(2).child(
      El::text(format_day_label(day, local_today())).text_style(style).color(t.colors.text_muted));
}

// Does not check `index`; `build_feed_row` does that before the call. The `if constexpr` tests let
// each branch use the fields of its own row type, such as `r.state`. A new alternative needs its
// own line here and in `feed_row_key`, or the lambda would end without a value.
El feed_row_content(const MainWindow& w, std::size_t index, const KitTheme& t) {
  const FeedRow& row = w.transcripts.feed[index];
  return std::visit(
      [&](const auto& r) -> El {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, feed_rows::Top>) return feed_header(w, t);
        if constexpr (std::is_same_v<R, feed_rows::Empty>) return empty_card_row(w, r.state, t);
        if constexpr (std::is_same_v<R, feed_rows::Day>) return day_heading(r.date, t);
        if constexpr (std::is_same_v<R, feed_rows::Entry>) return transcript_row(w, r, t);
      },
      row);
}

// The open row menu: its one item arms the row's delete confirmation.
void row_menu(const MainWindow& w, const std::string& id, const KitTheme& t, std::vector<El>& overlays) {
  // Menu and scrim are keyed by the transcript, so the menus of two rows count as different
  // elements.
  const std::string key = user_key("row-menu-", id);
  kelp_kit::Menu menu;
  menu.key = key;
  menu.open = true;
  menu.gap = 4;
  menu.min_width = 188;
  menu.placement = kelp_kit::Placement::BelowEnd;
  kelp_kit::MenuItem item;
  item.label = "Delete transcript";
  item.icon = &app_icon("talvo-trash");
  item.destructive = true;
  // The handler needs its own copy of the id: the parameter refers to the string inside
  // `menu_open`, which the handler resets before it passes the id on.
  item.modifiers.push_back([id](El e) {
    return std::move(e).on_press([id](MainWindow& s, Tx&) {
      s.transcripts.menu_open.reset();
      s.delete_transcript(id);
    });
  });
  menu = kelp_kit::Menu::push_item(std::move(menu), std::move(item));
  // Two ways out without a choice: a press on the scrim, which is pinned to all four edges behind
  // the panel, and the panel's own dismissal. Both only clear `menu_open`, and the next build then
  // leaves the menu out.
  menu.layer = kelp_kit::MenuLayer{
      .element = El()
                     .key(key + "-scrim")
                     .role("none")
                     .absolute(0, 0, 0, 0)
                     .on_press([](MainWindow& s, Tx&) { s.transcripts.menu_open.reset(); }),
      .modifier = [](El panel) {
        return std::move(panel).on_dismiss(kelp::el::DismissFlag{1},
                                           [](MainWindow& s, Tx&) { s.transcripts.menu_open.reset(); });
      },
  };
  // The row holds the trigger the menu anchors to; the kit's own is dropped.
  static_cast<void>(kelp_kit::MenuButton::view(std::move(menu), t, overlays));
  (void)w;
}

}  // namespace

El feed_card(const KitTheme& t) {
  return El::column().radius(12).padding(16).background(t.colors.surface).border(1, t.colors.hairline).border_in_layout();
}

// Keys come from content, so a transcript keeps its key when a newer one is put above it.
// "feed-top" and "feed-empty" are fixed, which allows one such row each in a feed. An index past
// the end gets a key from its number, 7 giving "feed-7", instead of reading outside the vector.
std::string feed_row_key(const MainWindow& w, std::uint64_t index) {
  const std::vector<FeedRow>& feed = w.transcripts.feed;
  if (index >= feed.size()) return "feed-" + std::to_string(index);
  return std::visit(
      [](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, feed_rows::Top>) return "feed-top";
        if constexpr (std::is_same_v<R, feed_rows::Empty>) return "feed-empty";
        if constexpr (std::is_same_v<R, feed_rows::Day>) {
          char text[24];
          // March 9, 2024 gives "day-2024-03-09", 14 characters, well within the buffer.
          std::snprintf(text, sizeof text, "day-%04d-%02u-%02u", static_cast<int>(r.date.year()),
                        static_cast<unsigned>(r.date.month()), static_cast<unsigned>(r.date.day()));
          return text;
        }
        if constexpr (std::is_same_v<R, feed_rows::Entry>) return user_key("row-", r.id);
      },
      feed[index]);
}

namespace {

// Centres the row in a column of at most 1000 with 40 on both sides. An index past the end gives
// an empty frame. With 12 rows, index 11 gets the extra 40 below it, so a row's element also
// depends on whether another row follows.
El build_feed_row(const MainWindow& w, std::uint64_t index, const KitTheme& t) {
  const std::size_t count = w.transcripts.feed.size();
  El inner = El::column().width_percent(1).max_width(1000);
  if (index < count) inner = std::move(inner).child(feed_row_content(w, index, t));
  return El()
      .width_percent(1)
      .justify_content(kelp::el::content_align::center)
      .padding_x(40)
      .padding_bottom(index + 1 == count ? 40 : 0)
      .child(std::move(inner));
}

}  // namespace

// Day headings and transcript rows are handed back as built while what they are
// made of holds: a frame that changes one row builds that row alone.
El feed_row(const MainWindow& w, std::uint64_t index, const KitTheme& t) {
  // Rows without a source value are built on every call. For the others the key says which row it
  // is and the value whether the kept element still holds. The builder captures by reference, so
  // it is valid only during this call.
  if (const std::optional<std::uint64_t> source = feed_row_source(w, index)) {
    return kelp::commit::memoise(feed_row_key(w, index), *source, [&] { return build_feed_row(w, index, t); });
  }
  return build_feed_row(w, index, t);
}

El transcripts_page(const MainWindow& w, const KitTheme& t) {
  // The row callbacks receive the window state and look up the theme from it, so they keep no
  // reference to `w` or `t`.
  El rows = El::column()
                .key("feed-rows")
                .width_percent(1)
                .virtual_rows([](const MainWindow& s, std::uint64_t i) { return feed_row_key(s, i); },
                              [](const MainWindow& s, std::uint64_t i) { return feed_row(s, i, kit_theme(s.dark())); },
                              w.transcripts.feed.size(), 45)
                // A row that grows into place (a new transcript) is revealed as its
                // content changes, at most 1680 points of it; a row that fits its
                // layout is not.
                .growth({.reveal_limit = 1680, .reveal_on_change = 1, .fit_only = 1});
  // The zero minimum height lets this part become shorter than its rows; otherwise it could grow
  // with them instead of scrolling.
  El scroll = El::column()
                  .key("feed")
                  .width_percent(1)
                  .flex(1)
                  .min_height(0)
                  .overflow(kelp::el::Overflow::Visible, kelp::el::Overflow::Scroll)
                  .child(std::move(rows));
  // The row menu and the report dialog float over the feed, inside the page.
  std::vector<El> overlays;
  // The menu goes in before the dialog, and the loop below keeps that order.
  if (w.transcripts.menu_open) row_menu(w, *w.transcripts.menu_open, t, overlays);
  report_dialog(w, t, overlays);
  El root = El::column().key("dictation").flex(1).min_width(0).height_percent(1).child(std::move(scroll));
  for (El& overlay : overlays) root = std::move(root).child(std::move(overlay));
  return root;
}

}  // namespace talvo::main_window
