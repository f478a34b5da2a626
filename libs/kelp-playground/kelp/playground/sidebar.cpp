/*
 * Builds the left column's elements from a session it only reads. sidebar() works out the shared
 * colours and the height left for the list, then stacks header, filter row, scrolling list and
 * footer. The list takes the flat rows of tree::rows and turns each into a group row or a story
 * row. A press changes nothing here: it queues a PlaygroundRequest, and the next build shows what
 * applying it did to the session.
 */
#include "kelp/playground/sidebar.h"

#include <algorithm>

#include "kelp/playground/live_session.h"
#include "kelp/playground/names.h"
#include "kelp/playground/tree.h"

namespace kelp::playground::live {
namespace {

using chrome::Chrome;
using chrome::text;
using el::El;
using kelp_kit::Color;
using runtime::PlaygroundRequest;
using Kind = runtime::PlaygroundRequestKind;
namespace align = el::item_align;

// Goes 45% of the way from p[4] to p[0] in each channel, alpha included: 0.2 towards 1 gives 0.2 +
// 0.8 * 0.45 = 0.56.
Color muted_of(const chrome::Palette& p) {
  const auto mix = [](float a, float b) { return a + (b - a) * 0.45f; };
  return {mix(p[4].r, p[0].r), mix(p[4].g, p[0].g), mix(p[4].b, p[0].b), mix(p[4].a, p[0].a)};
}

Color neutral_selected(const chrome::Palette& p, bool dark) { return dark ? p[7] : p[6]; }

// Shared by the rows of one build. It borrows the session and the palette, so it must not be kept
// beyond the sidebar() call that fills it.
struct RowLook {
  const LiveSession& s;
  const chrome::Palette& p;
  Color muted;
  Color selection;
};

// A selected row hands its own fill to press_look where a plain row hands p[10], so the selection
// colour is used there too.
El row_fill(El row, bool selected, const RowLook& look) {
  if (selected) return chrome::press_look(std::move(row).background(look.selection), look.selection, look.p[11]);
  return chrome::press_look(std::move(row), look.p[10], look.p[11]);
}

// Counts the stories in the group and in the groups below it that pass the filter. It walks
// s.order and not the visible rows, so a collapsed group still shows its full number.
std::size_t group_count(const LiveSession& s, std::string_view path) {
  return static_cast<std::size_t>(std::count_if(s.order.begin(), s.order.end(), [&](std::size_t i) {
    const std::string_view g = group_of(s, i);
    // The character after the prefix has to be a slash: for path "A" the group "A/B" counts and
    // "AB" does not. The size test comes first because it keeps g[path.size()] within the text.
    const bool inside = g == path || (g.size() > path.size() && g.starts_with(path) && g[path.size()] == '/');
    return inside && matches_filter(s, i);
  }));
}

// Gives "playground-group-3" at depth 0 and "playground-group-3-1" at depth 1. Should a group and
// one nested in it have the same g.first, the depth still keeps their keys apart.
std::string row_key(const GroupRow& g, std::string_view word) {
  std::string key = "playground-" + std::string(word) + "-" + std::to_string(g.first);
  if (g.depth > 0) key += "-" + std::to_string(g.depth);
  return key;
}

El group_row(const GroupRow& g, bool first_row, const RowLook& look) {
  const bool selected = look.s.cursor_group == g.path;
  const bool collapsed = is_collapsed(look.s, g.path);
  const std::string_view name = tree::leaf_label(g.path);
  // The gap above the row: 2 for the top of the list whatever its depth, 10 before a later
  // top-level group, 4 before a nested one.
  const float top = first_row ? 2 : (g.depth == 0 ? 10 : 4);
  El row = El::group()
               .key(row_key(g, "group"))
               .direction(el::FlexDirection::Row)
               .align_items(align::center)
               .width_percent(1)
               .height(24)
               .padding_left(static_cast<float>(g.depth) * 12 + 8)
               .padding_right(8)
               .radius(8)
               .role("button")
               .label((collapsed ? "Show " : "Hide ") + std::string(name))
               .child(El::group()
                          .direction(el::FlexDirection::Row)
                          .size(12, 24)
                          .align_items(align::center)
                          .justify_content(el::content_align::center)
                          .child(chrome::icon(collapsed ? "playground-chevron-right" : "playground-chevron-down", 12,
                                              look.muted)))
               .child(text(name, 11.5f, 600, g.depth == 0 || selected ? look.p[3] : look.p[4]).truncate())
               .child(El::group().flex(1))
               .child(text(std::to_string(group_count(look.s, g.path)), 12, 500, look.muted)
                          .key(row_key(g, "count"))
                          .padding_left(6));
  // One press queues both requests, the cursor first. The value 2 is sent for open and collapsed
  // rows alike, so the row itself does not decide the direction. The path is copied because the
  // request outlives the row list, which is local to rows().
  row = chrome::queues_two(row_fill(std::move(row), selected, look),
                           {.kind = Kind::SetCursorGroup, .entry = std::string(g.path)},
                           {.kind = Kind::SetGroupCollapsed, .entry = std::string(g.path), .value = 2});
  // The gap is padding on a column around the row, which keeps it outside the row's background and
  // press area.
  return El::column().width_percent(1).padding_top(top).padding_bottom(2).child(std::move(row));
}

// Decides whether a story row gets the motion icon. A scene is looked up among the session's
// triggers; a registered story is asked for its keys, which needs its state. Without a state the
// answer is false, so the icon can appear once the state has been built.
bool has_triggers(const LiveSession& s, std::size_t index) {
  if (s.is_scene(index)) {
    return std::any_of(s.triggers.begin(), s.triggers.end(), [&](const Trigger& t) { return t.at == index; });
  }
  const runtime::AppState* state = s.state_of(index);
  return state != nullptr && !s.registered(index)->story->trigger_keys(*s.state_of(index)).empty();
}

El story_row(const StoryRow& r, const RowLook& look) {
  const std::string_view name = tree::leaf_label(look.s.name_of(r.index));
  // The fill goes to one place at a time: while the cursor is on a group, the selected story loses
  // its background but keeps the stronger text colour, which tests the index alone.
  const bool selected = !look.s.cursor_group && r.index == look.s.selected;
  El row = El::group()
               .key("playground-item-" + std::to_string(r.index))
               .direction(el::FlexDirection::Row)
               .align_items(align::center)
               .width_percent(1)
               .height(28)
               .padding_left(static_cast<float>(r.depth) * 12 + 8)
               .padding_right(8)
               .radius(8)
               .role("button")
               .label(std::string(name))
               .child(text(name, 13, 400, r.index == look.s.selected ? look.p[3] : look.p[4]).truncate());
  if (has_triggers(look.s, r.index)) {
    row = std::move(row).child(chrome::icon("playground-motion", 12, look.muted)
                                   .key("playground-motion-" + std::to_string(r.index))
                                   .padding_left(6));
  }
  return chrome::queues(row_fill(std::move(row), selected, look), {.kind = Kind::Select, .value = r.index});
}

El rows(const LiveSession& s, const RowLook& look) {
  const std::vector<TreeRow> list = tree::rows(s);
  El box = El::column().key("playground-rows").width_percent(1);
  // An empty list has two causes: a playground without stories, or a filter that lets none
  // through. s.order tells them apart because filtering does not shorten it.
  if (list.empty()) {
    return std::move(box).child(
        text(s.order.empty() ? "No stories" : "No matches", 13, 400, look.p[4]).padding_x(8).padding_top(4));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (const auto* g = std::get_if<GroupRow>(&list[i])) {
      box = std::move(box).child(group_row(*g, i == 0, look));
    } else {
      box = std::move(box).child(story_row(std::get<StoryRow>(list[i]), look));
    }
  }
  return box;
}

El header(const chrome::Palette& p, float width) {
  El back = El::group()
                .key("playground-back")
                .direction(el::FlexDirection::Row)
                .align_items(align::center)
                .height(24)
                .padding_left(4)
                .padding_right(8)
                .gap(2)
                .radius(6)
                .role("button")
                .label("Back to the app")
                .child(chrome::icon("playground-chevron-left", 16, p[4]))
                .child(text("Back", 12, 500, p[3]));
  // Only queues the Close; the header does not touch the session.
  back = chrome::queues(chrome::press_look(std::move(back), p[10], p[11]), {.kind = Kind::Close});
  return El::group()
      .direction(el::FlexDirection::Row)
      .align_items(align::center)
      .width(width)
      .height(38)
      .padding_left(8)
      .child(std::move(back));
}

// Draws the filter from the session's record. The session is const here, so edits reach the text
// through bind_edit, whose function picks the filter out of the Chrome it is given.
El filter_row(const LiveSession& s, const chrome::Palette& p, Color muted, float width) {
  El input = El::text_input(s.record.filter, el::TextStyle{.size = 12, .weight = 500})
                 .key("playground-filter")
                 .single_line()
                 .color(p[3])
                 .label("Filter stories")
                 .flex(1)
                 .min_width(0)
                 .bind_edit([](Chrome& c) -> el::EditState& { return c.filter; });
  // edit_mut returns a pointer, so the styling is skipped when there is no edit field. The
  // placeholder and text colours each go with a _set flag, and the two are written together.
  if (el::EditField* field = input.edit_mut()) {
    field->placeholder = "Filter";
    field->placeholder_color = muted;
    field->placeholder_color_set = 1;
    field->text_color = p[3];
    field->text_color_set = 1;
    field->third_color = chrome::with_alpha(p[3], 0.2f);
  }
  El box = El::group()
               .direction(el::FlexDirection::Row)
               .align_items(align::center)
               .width_percent(1)
               .height(24)
               .padding_x(8)
               .radius(8)
               .background(p[1])
               .child(std::move(input));
  box.decor_mut().outline = el::Outline{.color = p[2], .width = 1, .offset = 0};
  // The row's 32 points are the 24 of the box and 8 of bottom padding; sidebar() counts on that
  // sum.
  return El::group()
      .direction(el::FlexDirection::Row)
      .width(width)
      .height(32)
      .padding_x(8)
      .padding_bottom(8)
      .child(std::move(box));
}

El footer(const LiveSession& s, const chrome::Palette& p, bool dark, float width) {
  El bar = El::group()
               .key("playground-stage-controls")
               .direction(el::FlexDirection::Row)
               .align_items(align::center)
               .width(width)
               .height(38)
               .padding_x(8)
               .gap(2);
  if (!s.stage_sizes.empty()) {
    // stage_size counts from 1, and 0 stands for the whole window: 1 reads stage_sizes[0]. A
    // number past the end is labelled "Window" as well instead of reading outside the list.
    const bool in_list = s.stage_size >= 1 && s.stage_size - 1 < s.stage_sizes.size();
    const std::string label = in_list ? s.stage_sizes[s.stage_size - 1].label : "Window";
    El size = El::group()
                  .key("playground-size")
                  .direction(el::FlexDirection::Row)
                  .align_items(align::center)
                  .height(24)
                  .padding_left(8)
                  .padding_right(4)
                  .gap(2)
                  .radius(6)
                  .role("button")
                  .label("Stage size")
                  .child(text(label, 12, 500, p[3]))
                  .child(chrome::icon("playground-chevron-down", 16, p[4]));
    // Steps through the sizes and back to the window: with two sizes 0, 1, 2, 0. A number past the
    // end also lands in range, as 5 gives 6 % 3 = 0.
    const std::uint64_t next = (s.stage_size + 1) % (s.stage_sizes.size() + 1);
    bar = std::move(bar).child(
        chrome::queues(chrome::press_look(std::move(size), p[10], p[11]), {.kind = Kind::SetStageSize, .value = next}));
  }
  // Appearance 2 follows the dark value passed in; otherwise the lowest bit decides, 0 for light
  // and 1 for dark.
  const bool shown_dark = s.appearance == 2 ? dark : (s.appearance & 1) != 0;
  // The theme button asks for the opposite of what is shown, as 0 or 1 and never 2, so one press
  // ends following the passed-in value. It is never drawn as switched on; its icon and label carry
  // the state.
  return std::move(bar)
      .child(El::group().flex(1))
      .child(icon_toggle(p, "playground-reduce-motion", "playground-motion", "Reduce Motion", s.reduce_motion != 0, dark,
                         {.kind = Kind::SetReduceMotion, .value = static_cast<std::uint64_t>(s.reduce_motion ^ 1)}))
      .child(icon_toggle(p, "playground-theme", shown_dark ? "playground-moon" : "playground-sun",
                         shown_dark ? "Dark appearance" : "Light appearance", false, dark,
                         {.kind = Kind::SetAppearance, .value = shown_dark ? 0u : 1u}));
}

}  // namespace

El icon_toggle(const chrome::Palette& p, std::string key, std::string_view icon, std::string label, bool on, bool dark,
               PlaygroundRequest request) {
  const Color selected = neutral_selected(p, dark);
  El button = El::group()
                  .key(std::move(key))
                  .direction(el::FlexDirection::Row)
                  .size(24, 24)
                  .align_items(align::center)
                  .justify_content(el::content_align::center)
                  .radius(6)
                  .role("button")
                  .child(chrome::icon(icon, 16, on ? p[3] : p[4]));
  if (!label.empty()) {
    // The help text takes a copy first, because the next line moves the label away.
    button.decor_mut().help = label;
    button = std::move(button).label(std::move(label));
  }
  if (on) button = std::move(button).background(selected);
  return chrome::queues(chrome::press_look(std::move(button), on ? selected : p[10], p[11]), std::move(request));
}

El sidebar(const LiveSession& s, const SidebarLook& look) {
  const chrome::Palette& p = look.palette;
  const Color muted = muted_of(p);
  // The selection is tinted with the accent only while the focus area is Elsewhere; in other areas
  // it falls back to the neutral grey of neutral_selected.
  const bool keys_in_list = s.record.focus_area == runtime::playground::FocusArea::Elsewhere;
  const RowLook rows_look{.s = s, .p = p, .muted = muted,
                          .selection = keys_in_list ? chrome::with_alpha(look.accent, 0.2f) : neutral_selected(p, look.dark)};
  // The inset only decides whether there is a strip; the strip is 28 high whatever the inset
  // measures.
  const bool strip = look.top_inset > 0;
  // 76 is the header's 38 plus the footer's 38, and 32 is the filter row. A height of 400 leaves
  // 292, or 264 with the strip; a height of 80 would give -28 and is held at 0. A change to one of
  // those heights has to be made here too.
  const float list_height = std::max(look.height - 76 - 32 - (strip ? 28.0f : 0.0f), 0.0f);
  El column = El::column().width(look.width).height(look.height);
  if (strip) column = std::move(column).child(El::group().width(look.width).height(28));
  return std::move(column)
      .child(header(p, look.width))
      .child(filter_row(s, p, muted, look.width))
      .child(El::column()
                 .key("playground-list")
                 .width(look.width)
                 .height(list_height)
                 .padding_x(8)
                 .padding_bottom(8)
                 .scroll(el::ScrollKind::Plain, el::ScrollAxes::Vertical)
                 .clip()
                 .child(rows(s, rows_look)))
      .child(footer(s, p, look.dark, look.width));
}

}  // namespace kelp::playground::live
