/*
 * Builds the top row of the feed from the window state and the store's facts. `feed_header` stacks
 * the blocks in a fixed order, from title and count through problem callouts and seven-day figures
 * to search and time range, and adds the optional ones only while their own condition holds.
 * Building reads the window as const; changes happen later, in the handlers attached here, which
 * get the live `MainWindow` when they run.
 */
#include <algorithm>

#include "kelp_kit/controls/radio_group.h"
#include "kelp_kit/text_box/text_box.h"
#include "main_window/formats.h"
#include "main_window/look.h"
#include "main_window/setup_views.h"
#include "main_window/transcripts_page.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;

// With no filter this is the formatted total. With a filter, 3 visible rows out of a scope of 120
// give "3 of " followed by the formatted count for 120. States without a list give no text, so an
// account still loading never reads as having zero transcripts.
std::optional<std::string> header_description(const MainWindow& w) {
  const FeedState state = w.feed_state();
  if (state != FeedState::NoMatches && state != FeedState::Entries) return std::nullopt;
  const TranscriptsPage& t = w.transcripts;
  // Either filter is enough: search terms alone, or a time limit alone.
  if (!t.terms.empty() || t.since) {
    return format_grouped_number(t.visible.size()) + " of " + format_transcript_count(t.scope_count);
  }
  return format_transcript_count(t.scope_count);
}

El history_off_banner(const KitTheme& t) {
  const Tone tone = warning_tone(t);
  El open = El()
                .key("paused-settings")
                .role("button")
                .child(styled_text("Open Settings", t.text_styles.body_strong, tone.text))
                .on_press([](MainWindow& s, Tx&) { s.show_page(kPageSettings); });
  El banner = El().flex_wrap(kelp::el::FlexWrap::Wrap).justify_content(kelp::el::content_align::space_between);
  // The link wraps under the sentence with no space between the lines.
  banner.style_mut().set_gap_xy(12, 0);
  // `style_mut` needed a named element, so the builder chain has to start from a move of it.
  return std::move(banner)
      .padding_y(9)
      .padding_x(12)
      .radius(8)
      .background(tone.fill)
      .border(1, tone.border)
      .border_in_layout()
      .child(styled_text("History is off. New transcripts are not saved.", t.text_styles.body, tone.text))
      .child(std::move(open));
}

// The cards share a line through `flex(1)`, and each keeps a minimum width of 150 so that a long
// figure is not squeezed.
El stat_card(const KitTheme& t, std::string_view label, std::string value, std::string caption) {
  return feed_card(t)
      .flex(1)
      .min_width(150)
      .gap(2)
      .child(styled_text(label, t.text_styles.small_strong, t.colors.text_muted))
      .child(styled_text(value, text_style(28, 600, 34), t.colors.label))
      .child(styled_text(caption, kelp_kit::with_line_height(t.text_styles.small, 16), t.colors.text_faint));
}

// The box is drawn from `transcripts.search` and edits that same state, so there is no second copy
// of the text to keep in step. The clear button and the shortcut hint exclude each other: text in
// the field brings the first, an empty field the second.
El search_box(const MainWindow& w, const KitTheme& t) {
  kelp_kit::TextBox box;
  box.edit = w.transcripts.search;
  box.placeholder = "Search transcripts";
  box.width = 280;
  box.leading_icon = t.icons.icon_search;
  box.clearable = !w.transcripts.search.text.empty();
  if (w.transcripts.search.text.empty()) box.trailing = shortcut_hint("F", t);
  // The written return type matters: without `-> EditState&` the lambda would return a copy, and
  // the field would not be bound to the window's own state.
  box.modifiers.push_back([](El e) {
    return std::move(e).bind_edit([](MainWindow& s) -> EditState& { return s.transcripts.search; });
  });
  box.modifiers.push_back([](El e) { return std::move(e).on_change([](MainWindow& s, Tx&) { s.search_changed(); }); });
  box.modifiers.push_back([](El e) {
    return std::move(e).on_field_key([](MainWindow& s, const KeyEvent& k, Tx& tx) { return s.search_key(k, tx); });
  });
  box.action_modifiers.push_back([](El e) { return std::move(e).on_press([](MainWindow& s, Tx&) { s.clear_search(); }); });
  return El().flex(1).min_width(240).child(kelp_kit::TextBox::view(std::move(box), t).key("search"));
}

// The position of an option is the value that `set_range` receives and `range` is compared with: 0
// for "Any time" up to 3 for "30 days". Reordering the labels therefore changes what a stored
// range means.
El range_group(const MainWindow& w, const KitTheme& t) {
  kelp_kit::RadioGroup group{
      .selected = w.transcripts.range,
      .options = {"Any time", "Today", "7 days", "30 days"},
      .label = "Time range",
      .width = kelp_kit::radio_width::Equal{},
      .on_select = [](std::size_t i) -> kelp_kit::ElementModifier {
        // `i` is captured by value at both levels, since the press comes long after `on_select`
        // has returned.
        return [i](El e) {
          return std::move(e).on_press([i](MainWindow& s, Tx&) { s.set_range(static_cast<std::uint8_t>(i)); });
        };
      },
  };
  return kelp_kit::RadioGroup::view(std::move(group), t).key("since");
}

}  // namespace

// Expects the days from oldest to newest: the last entry is drawn as today, in the full accent
// colour. An empty list gives an empty row.
El usage_bars(const std::vector<std::pair<std::string, std::uint64_t>>& days, const KitTheme& t) {
  std::uint64_t scale = 0;
  for (const auto& d : days) scale = std::max(scale, d.second);
  if (scale == 0) scale = 1;
  El row = El().gap(6);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const std::uint64_t words = days[i].second;
    // Heights are relative to the busiest day, which gets the full 44. With days of 200, 100, 1
    // and 0 words the bars are 44, 22, 3 and 2 high: 1 word would come to 0.22 and is raised to 3,
    // so a day with any words stays taller than one with none.
    const float h = words == 0 ? 2.0f : std::max(3.0f, static_cast<float>(words) / static_cast<float>(scale) * 44.0f);
    const bool today = i + 1 == days.size();
    El bar = with_tooltip(El()
                              .key("day-words-" + std::to_string(i))
                              .width_percent(1)
                              .height(h)
                              .radii({3, 3, 0, 0})
                              .background(today ? t.colors.accent : t.translucent(t.colors.accent, 0.22f)),
                          days[i].first + ": " + format_word_count(words));
    // The track has the full height whatever the bar's, and pushes the bar to its end, so that
    // bars grow upwards from one base line and the labels below stay level.
    El track = El::column().height(44).width_percent(1).justify_content(kelp::el::content_align::end).child(std::move(bar));
    row = std::move(row).child(El::column().flex(1).gap(4).align_items(center).child(std::move(track)).child(
        styled_text(days[i].first, t.text_styles.small, t.colors.text_faint)));
  }
  return row;
}

El feed_header(const MainWindow& w, const KitTheme& t) {
  const StoreFacts& store = w.link->store();
  El header = El::column().padding_top(28).gap(20).child(page_header("Dictation", header_description(w), t));
  if (std::optional<El> setup = setup_status_view(w, t)) header = std::move(header).child(std::move(*setup));
  if (w.status.message) {
    // A failed paste still leaves a transcript to use, so it is shown as a warning; the other kind
    // is shown as an error.
    const Tone tone = w.status.message->kind == StatusMessage::Kind::NotPasted ? warning_tone(t) : error_tone(t);
    header = std::move(header).child(callout(w.status.message->text, tone, t.text_styles.body));
  }
  // A problem of the local records (its storage stopped, its file could not be read).
  if (store.notice) header = std::move(header).child(callout(*store.notice, error_tone(t), t.text_styles.body));
  if (w.transcripts.problem) header = std::move(header).child(callout(*w.transcripts.problem, error_tone(t), t.text_styles.body));
  const FeedState state = w.feed_state();
  // Shown only above transcripts that are in view. A search that matches nothing hides it, even
  // with saving off and older transcripts in the scope.
  if (!store.saved.save_history && store.scope && !store.loading && w.transcripts.scope_count > 0 &&
      !w.transcripts.visible.empty()) {
    header = std::move(header).child(history_off_banner(t));
  }
  if (store.scope && !store.loading && store.stats) {
    const history::AccountStats& usage = *store.stats;
    std::vector<std::pair<std::string, std::uint64_t>> days;
    for (const history::ChartDay& d : usage.chart) days.emplace_back(d.label, d.words);
    // Relies on the same order as `usage_bars`: the last chart day is today. An empty chart counts
    // as 0 words.
    const std::uint64_t today = days.empty() ? 0 : days.back().second;
    // The minimum widths, three times 150 and once 240, and three gaps of 12 add up to 726; in a
    // narrower row the cards cannot stand on one line and wrap.
    El stats = El().flex_wrap(kelp::el::FlexWrap::Wrap).gap(12);
    stats = std::move(stats)
                .child(stat_card(t, "Words", format_grouped_number(usage.words),
                                 "Last 7 days \u00b7 " + format_grouped_number(today) + " today"))
                .child(stat_card(t, "Dictations", format_grouped_number(usage.dictations), "Last 7 days"))
                .child(stat_card(t, "Speaking time", format_duration(usage.duration_ms), "Last 7 days"))
                .child(feed_card(t).flex(1).min_width(240).gap(8).child(
                    styled_text("Last 7 days", t.text_styles.small_strong, t.colors.text_muted)).child(usage_bars(days, t)));
    header = std::move(header).child(std::move(stats));
  }
  // The controls stay for `NoMatches` too, so that the filter which emptied the list can be
  // changed where it was set.
  if (state == FeedState::NoMatches || state == FeedState::Entries) {
    header = std::move(header).child(El()
                                         .flex_wrap(kelp::el::FlexWrap::Wrap)
                                         .align_items(center)
                                         .gap(10)
                                         .child(search_box(w, t))
                                         .child(range_group(w, t)));
  }
  return header;
}

}  // namespace talvo::main_window
