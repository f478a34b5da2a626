/*
 * Builds the search palette as element trees: a trigger button that toggles it, and a scrim plus a
 * dialog that palette_view appends to the caller's layers while w.palette holds a value. Query
 * text, results and highlight are read from the window on each call, so handlers change window
 * state and never touch the tree. The highlighted row is found by one count that runs through the
 * groups, which makes the order of palette_results the order of the selection as well.
 */
#include "base/fatal.h"
#include "base/white_space.h"
#include "kelp_kit/controls/key_hint.h"
#include "kelp_kit/text_box/text_box.h"
#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;

El divider(const kelp_kit::KitTheme& t) { return El().width_percent(1).height(1).background(t.colors.outline); }

// `position` is the row's place among the matches of all groups, not within its own. The element
// key is built from it, so it must not repeat within one list.
El result_row(const PaletteMatch& m, const char* icon, std::uint64_t position, bool highlighted,
              const kelp_kit::KitTheme& t) {
  std::vector<kelp::text::TextSpan> spans;
  // Each range becomes a bold, coloured span over the title. Offsets are narrowed to 32 bits on
  // the way.
  for (const MatchRange& r : m.title_ranges) {
    kelp::text::TextSpan span;
    span.weight = 650;
    span.color = t.colors.accent_2;
    span.start = static_cast<std::uint32_t>(r.begin);
    span.end = static_cast<std::uint32_t>(r.end);
    spans.push_back(span);
  }
  // The minimum width of zero lets this column shrink below the natural width of its text, so a
  // long title is truncated instead of pushing the subtitle out of the row.
  El text = El::column().flex(1).min_width(0).gap(2).child(
      El::text(m.title).text_style(t.text_styles.body_strong).color(t.colors.label).spans(std::move(spans)).truncate());
  if (m.detail) {
    text = std::move(text).child(El::text(*m.detail).text_style(t.text_styles.small).color(t.colors.text_muted).truncate());
  }
  El row = El()
               .key("palette-hit-" + std::to_string(position))
               .label(m.title)
               .min_height(36)
               .padding_y(6)
               .padding_x(10)
               .gap(10)
               .align_items(center)
               .radius(8)
               .child(tinted_icon(app_icon(icon), 15, highlighted ? t.colors.accent_3 : t.colors.icon_muted))
               .child(std::move(text))
               .child(styled_text(m.subtitle, t.text_styles.small, t.colors.text_faint));
  if (highlighted) {
    row = std::move(row).background(t.translucent(t.colors.accent_2, 0.1f)).child(
        styled_text("\u21B5", t.text_styles.small_strong, t.colors.accent_2));
  }
  row.handlers_mut().cursor = kelp::el::Cursor{.kind = kelp::el::CursorKind::Pointer};
  // The press handler runs after palette_view has returned and its local list of groups is gone,
  // so it captures its own copy of the target rather than a reference into `m`.
  NavTarget target = m.target;
  row = std::move(row).on_press([target](MainWindow& s, Tx& tx) { s.navigate(target, tx); });
  // A result is an option of the list, checked while highlighted.
  return std::move(row).role("option").toggled(highlighted ? kelp::el::Toggled::on : kelp::el::Toggled::off);
}

}  // namespace

El palette_hint(const kelp_kit::KitTheme& t, std::vector<std::string> keys, std::string_view label) {
  return El()
      .gap(6)
      .align_items(center)
      .child(kelp_kit::hint_text(kelp_kit::Hint{.keys = std::move(keys), .plain = true}, t))
      .child(styled_text(label, t.text_styles.small, t.colors.text_faint));
}

El palette_search_trigger(const kelp_kit::KitTheme& t) {
  El trigger = El()
                   .key("palette-open")
                   .label("Search")
                   .width_percent(1)
                   .height(32)
                   .padding_x(10)
                   .gap(8)
                   .align_items(center)
                   .radius(8)
                   .background(t.colors.surface)
                   .border(1, t.colors.hairline)
                   .border_in_layout()
                   .child(tinted_icon(*t.icons.icon_search, 15, t.colors.icon_muted))
                   .child(styled_text("Search", t.text_styles.body, t.colors.text_faint).flex(1))
                   .child(shortcut_hint("K", t));
  trigger = kelp_kit::live_overlays(std::move(trigger), t.colors.hover_overlay, {0, 0, 0, 0});
  trigger.handlers_mut().cursor = kelp::el::Cursor{.kind = kelp::el::CursorKind::Pointer};
  // No palette element is built or removed here: palette_view decides from w.palette whether there
  // is anything to show.
  return std::move(trigger).on_press([](MainWindow& s, Tx&) { s.toggle_palette(); });
}

// Appends nothing while the palette is closed, otherwise exactly two layers, with the scrim before
// the wrapper that holds the dialog.
void palette_view(const MainWindow& w, const kelp_kit::KitTheme& t, std::vector<El>& layers) {
  if (!w.palette) return;
  // Black at 45 percent in a dark theme and 22 percent otherwise. The scrim has no press handler;
  // closing comes from the card's on_dismiss.
  layers.push_back(El()
                       .key("palette-scrim")
                       .absolute(0, 0, std::nullopt, std::nullopt)
                       .width_percent(1)
                       .height_percent(1)
                       .background({0, 0, 0, t.dark ? 0.45f : 0.22f}));

  kelp_kit::TextBox box;
  // The window is const here, so this state serves for drawing only. Edits reach the mutable state
  // through bind_edit, which looks it up when an event arrives.
  box.edit = *w.palette;
  box.style = text_style(18, 450, 24);
  box.placeholder = "Search transcripts, snippets, words and settings";
  box.bare = true;
  box.modifiers.push_back([](El e) {
    return std::move(e).bind_edit([](MainWindow& s) -> EditState& {
      // The callback must return a reference, and a closed palette leaves it nothing to refer to,
      // so it ends in a fatal error instead of reading an empty optional. on_change has no result
      // and can simply return.
      if (!s.palette) base::fatal("palette is open");
      return *s.palette;
    });
  });
  box.modifiers.push_back([](El e) {
    return std::move(e).on_change([](MainWindow& s, Tx& tx) {
      if (!s.palette) return;
      // A changed query gives a different list, so the old position could name another match or
      // none: with row 7 highlighted and three results left, no row would be lit. The highlight
      // returns to row 0, which is then brought into view.
      s.palette_selection = 0;
      reveal_palette_highlight(0, tx);
    });
  });
  box.modifiers.push_back([](El e) {
    return std::move(e).on_field_key([](MainWindow& s, const KeyEvent& k, Tx& tx) { return s.palette_key(k, tx); });
  });
  El query = kelp_kit::TextBox::view(std::move(box), t).key("palette-query").flex(1);

  // The list grows with its rows up to 420 and then scrolls by itself, so the query row and the
  // footer stay in place.
  El results = El::column().key("palette-results").padding(8).max_height(420).overflow(
      kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll);
  const std::vector<PaletteGroup> groups = w.palette_results();
  if (groups.empty()) {
    // A query of white space alone counts as empty and gets the prompt, not "Nothing matches."
    const bool empty_query = base::trim_white_space(w.palette->text).empty();
    results = std::move(results).child(
        El().height(56).align_items(center).child(styled_text(
            empty_query ? "Search transcripts, snippets, words and settings." : "Nothing matches.", t.text_styles.body,
            t.colors.text_muted)));
  }
  // Runs on across groups and skips headings. With groups of three and two matches the second
  // group holds positions 3 and 4, so a palette_selection of 3 lights its first row. Restarting
  // per group would repeat keys and could light several rows.
  std::uint64_t position = 0;
  for (const PaletteGroup& g : groups) {
    results = std::move(results).child(El()
                                           .height(28)
                                           .padding_x(10)
                                           .gap(6)
                                           .align_items(center)
                                           .child(styled_text(g.title, t.text_styles.small_strong, t.colors.text_faint))
                                           .child(styled_text(std::to_string(g.matches.size()), t.text_styles.small,
                                                              t.colors.text_faint)));
    for (const PaletteMatch& m : g.matches) {
      results = std::move(results).child(result_row(m, g.icon, position, position == w.palette_selection, t));
      ++position;
    }
  }

  El card = El::column()
                .key("palette")
                .role("dialog")
                .label("Search")
                .width(640)
                .background(t.colors.surface)
                .border(1, t.colors.hairline)
                .radius(14)
                .child(El()
                           .height(56)
                           .padding_x(18)
                           .gap(12)
                           .align_items(center)
                           .child(tinted_icon(*t.icons.icon_search, 20, t.colors.icon_muted))
                           .child(std::move(query))
                           .child(kelp_kit::hint_text(kelp_kit::Hint{.keys = {"Esc"}, .plain = true}, t)))
                .child(divider(t))
                .child(std::move(results))
                .child(divider(t))
                .child(El()
                           .height(40)
                           .padding_x(18)
                           .align_items(center)
                           .child(El()
                                      .gap(16)
                                      .child(palette_hint(t, {"\u2191", "\u2193"}, "Move"))
                                      .child(palette_hint(t, {"\u21B5"}, "Open"))
                                      .child(palette_hint(t, {"Esc"}, "Close")))
                           .child(El().flex(1))
                           .child(styled_text("Search everything in Talvo", t.text_styles.small, t.colors.text_faint)));
  card = kelp_kit::apply_shadows(std::move(card), t, t.shadows.shadow_md);
  // Resetting the optional discards the query text along with the open state.
  card = std::move(card).on_dismiss(kelp::el::DismissFlag::OutsidePress, [](MainWindow& s, Tx&) { s.palette.reset(); });
  // The wrapper is pinned to the top with a fixed offset and centres across the width only, so the
  // card's top edge stays still while the result list changes height.
  layers.push_back(El()
                       .key("palette-wrap")
                       .absolute(0, 0, std::nullopt, std::nullopt)
                       .width_percent(1)
                       .padding_top(110)
                       .justify_content(kelp::el::content_align::center)
                       .child(std::move(card)));
}

}  // namespace talvo::main_window
