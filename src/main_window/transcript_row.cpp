/*
 * Builds the element for one transcript in the feed: the time on the left, the text with its
 * search matches in the middle, the action buttons on the right. The row carries little more than
 * an id, so the entry is looked up in the store on each build, and selection, armed deletion, open
 * menu and copy feedback are derived by comparing that id with the page's state. Nothing is
 * changed while building. Buttons and the row itself hold callbacks with their own copy of the id,
 * which later call the window's operations, and those change the state the next build reads.
 */
#include <ctime>

#include "history/history_time.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/paint.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/icon_button.h"
#include "main_window/formats.h"
#include "main_window/look.h"
#include "main_window/transcripts_page.h"
#include "transcription/word_count.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::IconButtonConfig;
using kelp_kit::IconButtonKind;

// strftime returns the number of characters written, which becomes the string's length. A result
// that does not fit in the 128 bytes gives 0 and so an empty string, and the buffer is then not
// read.
std::string time_text(const std::tm& tm, const char* format) {
  char buffer[128];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &tm));
}

// The key and the press handler are put on the finished button by a modifier. The label doubles as
// the tooltip's text, and with `tooltip` false the button has none.
El icon_button(std::string key, const char* icon, const char* label, bool active, bool tooltip,
               std::function<void(MainWindow&)> act, const KitTheme& t) {
  kelp_kit::Modifiers mods;
  // The modifier owns `act` and copies it into the press handler instead of moving it, so it would
  // still hold a callable if it were applied again.
  mods.push_back([key, act = std::move(act)](El e) mutable {
    return std::move(e).key(key).on_press([act](MainWindow& s, Tx&) { act(s); });
  });
  return kelp_kit::IconButton::view(IconButtonConfig{.modifiers = std::move(mods),
                                                     .label = label,
                                                     .tooltip = tooltip ? std::optional<std::string>(label) : std::nullopt,
                                                     .icon = &app_icon(icon),
                                                     .size = 2,
                                                     .selected = active,
                                                     .kind = IconButtonKind::Ghost},
                                    t);
}

// The text-button counterpart of icon_button, used for the two answers to the delete question. As
// there, the callback is handed the window alone and not the transaction.
El confirm_button(std::string key, const char* label, kelp_kit::ButtonKind kind, std::function<void(MainWindow&)> act,
                  const KitTheme& t) {
  kelp_kit::Modifiers mods;
  mods.push_back([key, act = std::move(act)](El e) mutable {
    return std::move(e).key(key).on_press([act](MainWindow& s, Tx&) { act(s); });
  });
  return kelp_kit::Button::view(kelp_kit::ButtonConfig{.label = label, .modifiers = std::move(mods), .size = 2, .kind = kind}, t);
}

// The text with every occurrence of a search term picked out.
El row_text(const std::string& text, const std::vector<std::string>& terms, const KitTheme& t) {
  std::vector<kelp::el::TextSpan> spans;
  // Only the words go into this query; the date range already had its say when the row was listed.
  // Each match becomes one span, its offsets narrowed to the 32 bits a span holds.
  for (const MatchRange& r : collect_sorted_matches(SearchQuery{.words = terms}, text)) {
    spans.push_back(kelp::el::TextSpan{.weight = 600,
                                       .color = t.colors.accent,
                                       .background = t.translucent(t.colors.accent, 0.12f),
                                       .start = static_cast<std::uint32_t>(r.begin),
                                       .end = static_cast<std::uint32_t>(r.end)});
  }
  El el = El::text(text).text_style(t.text_styles.body).color(t.colors.label).single_line().truncate();
  if (!spans.empty()) el = std::move(el).spans(std::move(spans));
  return el;
}

}  // namespace

// The feed keeps the row as built while `feed_row_source` (feed_row_source.cpp)
// holds: every value read here of the window or the page is hashed there too.
El transcript_row(const MainWindow& w, const feed_rows::Entry& row, const KitTheme& t) {
  // The feed can be a step behind the store, for instance between a deletion and the next sync. A
  // row whose entry is gone, or belongs to another scope, is drawn as an empty group.
  const history::HistoryEntry* entry = w.scoped_entry(row.id);
  if (!entry) return El::group();
  const TranscriptsPage& page = w.transcripts;
  const std::string& id = row.id;
  const bool selected = page.selected == id;
  const bool armed = page.delete_armed == id;
  const bool menu = page.menu_open == id;
  // Feedback for the version text has no id and therefore equals no row's id, so copying it
  // changes nothing here.
  const bool feedback = page.copy_feedback && page.copy_feedback->id == id;
  const bool copy_failed = feedback && page.copy_feedback->error.has_value();
  const std::tm tm = history::history_local_time(*entry);
  // A count stored with the entry wins over one taken from the text.
  const std::uint64_t words = entry->transcribed_words.value_or(transcription::word_count(entry->text));
  const std::string details = time_text(tm, "%A, %B %-d, %Y, %-I:%M %p") + " \u00b7 " + format_word_count(words) +
                              " \u00b7 " + format_duration(entry->duration_ms);

  // The visible text is the short time, such as 9:05am; the full date, word count and duration are
  // left to the tooltip. `%-I` drops the leading zero and `%P` writes am or pm in lower case.
  El time = with_tooltip(El().width(64).align_items(center).gap(4), details)
                .child(styled_text(time_text(tm, "%-I:%M%P"), t.text_styles.body, t.colors.text_faint));
  if (entry->reported) {
    time = std::move(time).child(with_tooltip(tinted_icon(app_icon("talvo-flag"), 11, t.colors.accent), "Reported"));
  }

  El column = El::column().flex(1).min_width(0).gap(8).child(row_text(entry->text, page.terms, t));
  // copy_failed is true only when the feedback has an error, which is what makes reading it here
  // valid.
  if (copy_failed) {
    column = std::move(column).child(
        El::text("Not copied. " + *page.copy_feedback->error).text_style(t.text_styles.body).color(t.colors.danger_text).wrap());
  }
  // Shown after the first delete press. Cancel just disarms; Delete calls delete_transcript with
  // the same id, and because that id is armed the call counts as the second press.
  if (armed) {
    column = std::move(column).child(
        El()
            .flex_wrap(kelp::el::FlexWrap::Wrap)
            .align_items(center)
            .gap(8)
            .child(El::text("Delete this transcript? This cannot be undone.")
                       .text_style(t.text_styles.body_strong)
                       .color(t.colors.danger_text)
                       .wrap()
                       .margin_right(4))
            .child(confirm_button(user_key("keep-", id), "Cancel", kelp_kit::ButtonKind::Neutral,
                                  [](MainWindow& s) { s.transcripts.delete_armed.reset(); }, t))
            .child(confirm_button(user_key("delete-confirm-", id), "Delete", kelp_kit::ButtonKind::Danger,
                                  [id](MainWindow& s) { s.delete_transcript(id); }, t)));
  }

  // The box has a fixed width and is added even when it stays empty, so the text column does not
  // shift as buttons come and go.
  El actions = El().width(84).height(24).align_items(center).justify_content(kelp::el::content_align::end).gap(4);
  // While the delete question is open the row offers only its two answers.
  if (!armed) {
    actions = std::move(actions).child(
        icon_button(user_key("report-", id), "talvo-flag", "Report a problem", false, true, [id](MainWindow& s) { s.open_report(id); }, t));
    // After a successful copy the word takes the button's place until the feedback ends. After a
    // failure the button stays, so the copy can be tried again.
    if (feedback && !copy_failed) {
      actions = std::move(actions).child(styled_text("Copied", t.text_styles.small_strong, t.colors.success_text));
    } else {
      actions = std::move(actions).child(
          icon_button(user_key("copy-", id), "talvo-copy", "Copy", false, true, [id](MainWindow& s) { s.copy_transcript(id); }, t));
    }
    // The group gives the button a stable key derived from the row's menu key. The tooltip is off
    // while the menu is open, so that the two do not overlap.
    actions = std::move(actions).child(El::group().key(user_key("row-menu-", id) + "-trigger").child(
        icon_button(user_key("more-", id), "talvo-dots", "More", menu, !menu, [id](MainWindow& s) { s.toggle_row_menu(id); }, t)));
  }
  // A quiet row shows its actions only while the pointer is over it.
  if (!selected && !menu && !feedback) actions.decor_mut().group_rest = kelp::el::GroupRest{.rest = 0, .hovered = 1};

  // The rows of one day form a single card: the first row rounds and borders the top, the last one
  // the bottom. A day with one entry gets both, a row in the middle has square corners and side
  // borders only.
  const float top = row.first_of_day ? 12 : 0;
  const float bottom = row.last_of_day ? 12 : 0;
  El container = El()
                     .role("button")
                     .align_items(center)
                     .gap(16)
                     .padding_left(16)
                     .padding_right(10)
                     .padding_y(12)
                     .background(selected ? t.colors.control_hover : t.colors.surface)
                     .border_sides(row.first_of_day ? 1 : 0, 1, row.last_of_day ? 1 : 0, 1, t.colors.hairline)
                     .border_in_layout()
                     .radii({top, top, bottom, bottom});
  // Rows after the first have no top border; this inset line separates them from the row above
  // instead.
  if (!row.first_of_day) {
    container = std::move(container).child(El().absolute(15, 0, 15, std::nullopt).height(1).background(t.colors.hairline));
  }
  // The accent bar marks the row the keyboard acts on, so it goes when the window loses focus or
  // the search field takes the keys.
  if (selected && w.focused && !page.search.focused) {
    container = std::move(container).child(El().absolute(4, 10, std::nullopt, 10).width(3).radius(2).background(t.colors.accent));
  }
  // The hover look: kelp moves the row's hover value, which its fill and its actions follow.
  // The keyboard focus inside the row counts as hover, so a button reached with Tab is seen.
  if (!selected) {
    // A selected row already has the hover fill as its background, so it gets no overlay on top.
    container = kelp_kit::live_overlays(std::move(container), t.colors.hover_overlay, {0, 0, 0, 0})
                    .hover_style(kelp::el::HoverStyle{.hover_amount = 1, .focus_within = true});
  }
  return std::move(container)
      .child(std::move(time))
      .child(std::move(column))
      .child(std::move(actions))
      .on_press([id](MainWindow& s, Tx& tx) {
        // The focus is given up and the search flag cleared along with selecting, so that the next
        // keys go to the row and not to the search field.
        tx.release_focus = true;
        s.transcripts.search.focused = false;
        s.select(id);
      });
}

}  // namespace talvo::main_window
