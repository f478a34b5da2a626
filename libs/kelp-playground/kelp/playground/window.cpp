/*
 * Builds the element tree of a playground window anew from the session and the runtime's viewport
 * and theme. view() chooses between the closed layouts and the open one, clamps the stored column
 * widths to the window, and hands the stage and the side column what they need to draw. Chips and
 * the open button do not change the session themselves: they queue a PlaygroundRequest. The two
 * column edges are the exception, as their drags write the widths straight into Chrome and the
 * next view() clamps them again. A story's own view and side view run through in_fork.
 */
#include "kelp/playground/window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/utf8.h"

#include "kelp/el/composites.h"
#include "kelp/playground/chrome.h"
#include "kelp/playground/keys.h"
#include "kelp/playground/live_session.h"
#include "kelp/playground/names.h"
#include "kelp/playground/requests.h"
#include "kelp/playground/sidebar.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/reads/chrome_inset.h"
#include "kelp/runtime/runtime.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::playground {
namespace {

using chrome::Chrome;
using chrome::text;
using el::El;
using kelp_kit::Color;
using Kind = runtime::PlaygroundRequestKind;
namespace align = el::item_align;

// Equals the 1-point line plus the 25-point row that closed_view stacks; change the three
// together.
constexpr float kClosedBar = 26;
constexpr const char* kEdgeHelp = "Drag to resize; double-click for the default width";
// Holds a key glyph to its word in the hints, so that a wrapped line never starts with the bare
// word.
constexpr const char* kNbsp = "\u00a0";

// The upper bound wins if the bounds ever cross, a case in which std::clamp has no defined result.
float clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// The stage's size and how it came about: at most one of `natural` and `preset` is set, and it
// decides which border stage_area draws.
struct Frame {
  float width = 0, height = 0;
  bool natural = false, preset = false;
  StageOption option = StageOption::Framed;
};

StageOption option_of(const LiveSession& s) {
  if (s.is_scene(s.selected)) {
    // Searched from the back, so the last option declared for a scene wins over earlier ones.
    for (auto it = s.stage_options.rbegin(); it != s.stage_options.rend(); ++it) {
      if (it->at == s.selected) return it->option;
    }
    return StageOption::Framed;
  }
  if (const RegisteredStory* r = s.registered(s.selected)) return r->story->stage_option();
  return StageOption::Framed;
}

// The first rule that applies wins: Fill takes the whole area, then comes the story's natural
// size, then the preset picked in stage_size, and last the whole area again.
Frame stage_frame(const LiveSession& s, float area, float height) {
  const StageOption o = option_of(s);
  if (o == StageOption::Fill) return {.width = area, .height = height, .option = o};
  // The natural size is asked for only once the story has a state of its own. The next line
  // dereferences registered() without a check, so it relies on state_of() finding a state for
  // registered stories alone.
  if (s.state_of(s.selected) != nullptr) {
    if (const std::optional<Size> n = s.registered(s.selected)->story->natural_size()) {
      return {.width = n->width, .height = n->height, .natural = true, .option = o};
    }
  }
  // stage_size counts from 1, and 0 means no preset. With two sizes declared, 2 picks
  // stage_sizes[1], while 3 fails the test (2 < 2) and falls through to the whole area.
  if (s.stage_size >= 1 && s.stage_size - 1 < s.stage_sizes.size()) {
    const StageSize& z = s.stage_sizes[s.stage_size - 1];
    return {.width = z.width, .height = z.height, .preset = true, .option = o};
  }
  return {.width = area, .height = height, .option = o};
}

// A story's own view call runs in a context forked from the view's, which is
// joined back at once: what it reads of the layout and leaves in its results
// reaches the window.
template <class Build>
std::optional<El> in_fork(Build build) {
  runtime::Cx* parent = runtime::Cx::current();
  // Without a current context there is nothing to fork from or join to, so the build runs
  // directly.
  if (parent == nullptr) return build();
  runtime::Cx child = runtime::Cx::fork(*parent);
  std::optional<El> out;
  {
    // The inner block ends the publishing of `child` before join() moves from it; without the
    // braces `published` would still refer to a moved-from context.
    const runtime::Cx::Publish published(child);
    out = build();
  }
  runtime::Cx::join(*parent, std::move(child));
  return out;
}

// Chooses the state the story is drawn from. A staged scene draws the application's view on its
// staged state, a stateless story draws from the application's state, and a stateful one from its
// own. With no story, or a stateful one whose state does not exist, the result is empty and
// stage_area shows its placeholder.
std::optional<El> story_element(LiveSession& s, el::StateRef app, const StoryCx& cx) {
  if (s.staged) return s.app_view(s.staged->state->ref());
  if (const RegisteredStory* r = s.registered(s.selected)) {
    if (!r->story->stateful()) return r->story->view(app, cx);
    if (runtime::AppState* own = s.state_of(s.selected)) return r->story->state_view(*own, cx);
  }
  return std::nullopt;
}

El stage_area(LiveSession& s, el::StateRef app, const chrome::Palette& chrome_palette,
              const chrome::Palette& stage_palette, Color focus, float area, float height, const StoryCx& cx) {
  const Frame f = stage_frame(s, area, height);
  El story = in_fork([&] { return story_element(s, app, cx); }).value_or(
      El::column()
          .align_items(align::center)
          .justify_content(el::content_align::center)
          .child(text("Add scenes to AppSpec::scenes, or stories to the playground", 13, 400, stage_palette[4])));
  // The generation is part of the key, so restaging puts the story under a new key instead of
  // reusing the old node's.
  El frame = El::group().key("playground-stage-" + std::to_string(s.stage_generation));
  // A padded story gets only a width and may grow taller than the frame, which scrolls vertically.
  // The 24-point margin on both sides takes 48 off the width: a frame of 320 leaves 272, and one
  // narrower than 48 leaves 0 instead of a negative width.
  if (f.option == StageOption::Padded) {
    frame = std::move(frame)
                .direction(el::FlexDirection::Column)
                .size(f.width, f.height)
                .scroll(el::ScrollKind::Plain, el::ScrollAxes::Vertical)
                .child(El::column()
                           .key("playground-margin")
                           .width(f.width)
                           .padding(24)
                           .child(std::move(story).width(std::max(f.width - 48, 0.0f))));
  } else {
    // Any other story is given exactly the frame's size.
    frame = std::move(frame).direction(el::FlexDirection::Row).size(f.width, f.height).child(std::move(story).size(f.width, f.height));
  }
  if (f.option != StageOption::Fill && f.natural) {
    // The story's own size: a light dashed line of 4 points with gaps of 3.
    frame = std::move(frame).border(1, chrome::with_alpha(chrome_palette[4], 0.35f));
    frame.decor_mut().border_dash = std::array<float, 4>{4, 3, 0, 0};
  }
  if (f.option != StageOption::Fill && f.preset) frame = std::move(frame).border(1, stage_palette[5]);
  // The frame is centred and clipped, so a natural or preset size larger than the area is cut at
  // its edges instead of running over the neighbouring columns.
  El out = El::column()
               .width(area)
               .height(height)
               .align_items(align::center)
               .justify_content(el::content_align::center)
               .background(stage_palette[0])
               .clip()
               .child(std::move(frame));
  if (s.record.focus_area == runtime::playground::FocusArea::Stage) {
    // An absolute child pinned to all four edges: it frames the whole area, not just the story,
    // and leaves the centred frame where it is.
    out = std::move(out).child(El::group().key("playground-stage-ring").absolute(0, 0, 0, 0).border(2, focus));
  }
  return out;
}

std::vector<std::string> variant_list(const LiveSession& s) {
  if (s.is_scene(s.selected)) return live::scene_variant_names(s, s.selected);
  const RegisteredStory* r = s.registered(s.selected);
  // A stateless story offers no variants, whatever its variants() might return.
  return r != nullptr && r->story->stateful() ? r->story->variants() : std::vector<std::string>{};
}

// A chip of the variant or trigger list: the list row of the framework,
// queueing `request` when pressed; `highlight` is the tint it shows while it
// has the keyboard's focus.
El chip(const el::PlaygroundRow& row, const el::PlaygroundRowTheme& theme, Color highlight,
        runtime::PlaygroundRequest request) {
  // The handler runs long after the loop that made the chip, so it holds its own copy of the
  // request. Pressing only queues it.
  El c = el::playground_row(row, theme, [request](Chrome&, runtime::Tx& tx) { tx.playground.push_back(request); })
             .further_color(0, Color{});  // no hover look
  c.control_mut().focus_tint = highlight;
  return c;
}

// The lists' colours: the selected variant's fill and label, the others'
// label, the pressed fill and the key cap's.
el::PlaygroundRowTheme row_theme(const chrome::Palette& p, bool dark, Color text) {
  // Trigger chips are never selected, so of the two label colours they show only `text`;
  // side_column passes p[3] for them and the paler-ranked p[4] for the unselected variants.
  return {.selection = dark ? p[7] : p[6], .selected_text = p[3], .text = text, .row = p[11],
          .cap = {.fill = p[6], .text = p[3]}};
}

El chip_box(std::string key, std::vector<El> chips, const chrome::Palette& p) {
  El box = El::column().key(std::move(key)).width_percent(1).padding(4).gap(2).radius(12).background(p[1]).children(std::move(chips));
  box.decor_mut().outline = el::Outline{.color = p[2], .width = 1, .offset = 0};
  return box;
}

// Gives "" for 0, "1 variant" for 1 and "1–4 variants" for 4. The caller leaves an empty result
// out, so no stray separator appears.
std::string plural_variants(std::size_t k) {
  if (k == 0) return {};
  if (k == 1) return "1 variant";
  return "1\u2013" + std::to_string(k) + " variants";
}

// The keys named depend on which column has the focus. `tab_controls` matters only while neither
// the stage nor the side column has it, and `variants` only in the side column.
std::string hint_text(const LiveSession& s, bool tab_controls, std::size_t variants) {
  using runtime::playground::FocusArea;
  std::vector<std::string> parts;
  const std::string nb = kNbsp;
  if (s.record.focus_area == FocusArea::Elsewhere) {
    parts = {"\u2191\u2193" + nb + "stories", "\u2190\u2192" + nb + "groups", "/" + nb + "filter"};
    if (tab_controls) parts.push_back("Tab" + nb + "controls");
    parts.push_back("Esc" + nb + "back");
  } else if (s.record.focus_area == FocusArea::Stage) {
    parts = {"Keys go to the story", "Esc" + nb + "stories"};
  } else {
    parts = {"\u2191\u2193" + nb + "controls"};
    // Capped at 9 like the chips in side_column, so twelve variants still read "1–9 variants".
    if (std::string v = plural_variants(std::min<std::size_t>(variants, 9)); !v.empty()) parts.push_back(std::move(v));
    parts.push_back("Esc" + nb + "stories");
  }
  std::string out;
  // The space before the dot does not break but the one after it does, so a wrapped hint keeps the
  // dot at the end of the upper line.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(kNbsp) + "\u00b7 " : "") + parts[i];
  return out;
}

std::optional<El> title(const LiveSession& s, const chrome::Palette& p) {
  // An empty session has no selected story to name; the check must come before name_of().
  if (s.selected >= s.story_count()) return std::nullopt;
  const std::string& name = s.name_of(s.selected);
  std::string group = std::string(live::group_of(s, s.selected));
  // "Controls/Buttons" becomes "Controls › Buttons". The search may resume at the same position
  // because the inserted text contains no slash.
  for (std::size_t at = group.find('/'); at != std::string::npos; at = group.find('/', at)) {
    group.replace(at, 1, " \u203a ");
  }
  return El::column()
      .key("playground-title")
      .padding_x(4)
      .gap(2)
      .child(text(group, 11.5f, 600, p[4]).truncate())
      .child(text(tree::leaf_label(name), 13, 600, p[3]).truncate());
}

// Builds the story's own controls, from the scene's declared side columns when a scene is staged
// and otherwise from the side view of a story with a state. No content means no slot, and then no
// "Tab controls" hint on its account.
std::optional<El> side_slot(LiveSession& s, el::StateRef app) {
  std::optional<El> content;
  bool takes_keys = false;
  const bool focused = s.record.focus_on_slot;
  if (s.staged) {
    // The first column declared for the scene supplies the content, while the key handling below
    // looks at every column declared for it.
    for (const SideColumn& c : s.side_columns) {
      if (c.at != s.selected) continue;
      content = c.content(s.staged->state->ref(), app, focused);
      break;
    }
    takes_keys = std::any_of(s.side_columns.begin(), s.side_columns.end(),
                             [&](const SideColumn& c) { return c.at == s.selected && c.kind == SideKind::TakesKeys; });
  } else if (runtime::AppState* own = s.state_of(s.selected)) {
    content = s.registered(s.selected)->story->side_view(*own, focused);
    takes_keys = s.registered(s.selected)->story->takes_keys();
  }
  if (!content) return std::nullopt;
  // The selected index is in the key, so another story's controls never take over this slot's
  // node.
  El slot = El::group()
                .key("playground-slot-" + std::to_string(s.selected))
                .direction(el::FlexDirection::Row)
                .width_percent(1)
                .interaction_flag(true)
                .child(std::move(*content));
  if (takes_keys) slot = std::move(slot).interaction_flag_pair();
  return slot;
}

// `top_inset`: the height the window's chrome covers at the top, which the
// column's first child stays below.
El side_column(LiveSession& s, el::StateRef app, const chrome::Palette& p, bool dark, Color accent, float width,
               float height, float top_inset) {
  const std::vector<std::string> variants = variant_list(s);
  // A selection without an entry, as in an empty session, counts as variant 0.
  const std::uint64_t v = s.selected < s.selected_variant.size() ? s.selected_variant[s.selected] : 0;
  const std::vector<TriggerItem> triggers = live::side_triggers(s);
  // Built before the column is assembled because the hint at the bottom has to know whether there
  // is a slot to tab into.
  std::optional<El> slot = in_fork([&] { return side_slot(s, app); });
  const bool tab_controls = !variants.empty() || !triggers.empty() || slot.has_value();
  const Color highlight = chrome::with_alpha(accent, 0.2f);
  El column = El::column()
                  .key("playground-side")
                  .width(width)
                  .height(height)
                  .padding(12)
                  .padding_top(12 + std::max(top_inset, 0.0f))
                  .gap(12);
  if (std::optional<El> t = title(s, p)) column = std::move(column).child(std::move(*t));
  if (slot) column = std::move(column).child(std::move(*slot));
  if (!variants.empty()) {
    std::vector<El> chips;
    const el::PlaygroundRowTheme theme = row_theme(p, dark, p[4]);
    // Only the first nine variants get a chip, one for each of the digits 1 to 9. `j` counts from
    // 0 in the item name, the shortcut call and the request alike, so the chip showing "1" sends
    // the value 0.
    for (std::size_t j = 0; j < std::min<std::size_t>(variants.size(), 9); ++j) {
      const el::PlaygroundRow row{.list = el::PlaygroundList::Variants, .item = std::to_string(j), .selected = j == v,
                                  .shortcut = el::variant_shortcut(j), .label = variants[j]};
      chips.push_back(chip(row, theme, highlight, {.kind = Kind::SetVariant, .value = j}));
    }
    column = std::move(column).child(chip_box("playground-variants", std::move(chips), p));
  }
  if (!triggers.empty()) {
    std::vector<El> chips;
    const el::PlaygroundRowTheme theme = row_theme(p, dark, p[3]);
    for (const TriggerItem& t : triggers) {
      // The key's UTF-8 text names the chip: 'r' makes the item "r", which ends up in the node key
      // "playground-trigger-r".
      std::string ch;
      base::append_utf8(ch, t.key);
      // 'r' stands for restaging and carries no value. Every other trigger is fired by its key,
      // which is the request's value.
      const runtime::PlaygroundRequest r = t.key == 'r' ? runtime::PlaygroundRequest{.kind = Kind::Restage}
                                                        : runtime::PlaygroundRequest{.kind = Kind::Fire, .value = t.key};
      const el::PlaygroundRow row{.list = el::PlaygroundList::Triggers, .item = std::move(ch), .selected = false,
                                  .shortcut = shortcuts::keys::key_label(t.key), .label = t.label};
      chips.push_back(chip(row, theme, highlight, r));
    }
    column = std::move(column).child(chip_box("playground-triggers", std::move(chips), p));
  }
  return std::move(column)
      .child(El::group().flex(1))
      .child(text(hint_text(s, tab_controls, variants.size()), 11.5f, 600, p[4]).key("playground-hint").padding_x(4).wrap());
}

// The sidebar edge when `sidebar` is set, else the side column's.
El edge(bool sidebar, float window_width, float left, float height) {
  // Only left and top are given, and the size is fixed at 7 points wide, much easier to hit than
  // the 1-point divider beneath.
  El e = El::group().key(sidebar ? "playground-sidebar-edge" : "playground-side-edge").absolute(left, 0, std::nullopt, std::nullopt).size(7, height);
  e.handlers_mut().cursor = el::Cursor{.kind = el::CursorKind::ColResize};
  e.decor_mut().help = kEdgeHelp;
  const float w = window_width;
  return std::move(e)
      .on_drag([sidebar, w](Chrome& c, el::DragRecord& d, runtime::Tx& tx) {
        tx.instant();
        // Clamped afresh on every event, so a drag works with the widths on screen even when the
        // stored ones do not fit this window.
        const auto [bar, side] = clamp_sidebar_width(c.sidebar_width, c.side_width, w);
        float& width = sidebar ? c.sidebar_width : c.side_width;
        switch (d.phase) {
          case el::DragPhase::start:
            // The width at the start of the drag is kept, and each move is computed from it with
            // the total distance, so rounding does not add up and a cancel can go back to it.
            d.scratch = sidebar ? bar : side;
            return;
          case el::DragPhase::move:
            if (sidebar) {
              // The 202 keeps 200 points for the stage and 2 for the dividers. In a window of 700
              // with a side column of 264 the limit is 234: dragging a sidebar of 200 by 100 asks
              // for 300 and gets 234. The limit itself is at least 150, so in a narrow window the
              // sidebar's minimum wins over the stage's.
              width = std::round(std::min(clamp(w - side - 202, 150, 520), std::max(150.0f, d.scratch + d.dx)));
            } else {
              // The distance is subtracted because this column grows to the left: from 264, a dx
              // of -20 gives 284.
              width = std::round(std::min(clamp(w - bar - 202, 180, 560), std::max(180.0f, d.scratch - d.dx)));
            }
            return;
          case el::DragPhase::end:
            // A cancelled drag saves nothing. A finished one saves here, once, rather than on each
            // move, and only if a saver is set.
            if (d.cancelled) {
              width = d.scratch;
            } else if (c.save_widths) {
              c.save_widths(c.sidebar_width, c.side_width);
            }
            return;
        }
      })
      .on_double_press([sidebar](Chrome& c, runtime::Tx& tx) {
        tx.instant();
        (sidebar ? c.sidebar_width : c.side_width) = sidebar ? 200.0f : 264.0f;
        // The defaults are stored without regard to the window's width; view() fits them in when
        // it draws.
        if (c.save_widths) c.save_widths(c.sidebar_width, c.side_width);
      });
}

// Three stories and a shortcut labelled "Ctrl" and "P" give "3 stories · Ctrl+P". With no stories
// the count is left out, and without a shortcut so is the second part.
std::string closed_label(const LiveSession& s) {
  std::vector<std::string> parts;
  const std::size_t k = s.order.size();
  if (k == 1) parts.push_back("1 story");
  if (k > 1) parts.push_back(std::to_string(k) + " stories");
  if (s.open_shortcut) {
    std::string joined;
    for (const std::string& part : s.open_shortcut->shortcut.label()) joined += (joined.empty() ? "" : "+") + part;
    parts.push_back(std::move(joined));
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " \u00b7 " : "") + parts[i];
  return out;
}

El closed_view(LiveSession& s, el::StateRef app, const chrome::Palette& p, float w, float h) {
  El button = El::group()
                  .key("playground-open")
                  .direction(el::FlexDirection::Row)
                  .height(20)
                  .padding_x(6)
                  .gap(6)
                  .align_items(align::center)
                  .radius(5)
                  .role("button")
                  .label("Open the playground")
                  .child(chrome::icon("playground-grid", 12, p[4]))
                  .child(text("Playground", 12, 500, p[4]));
  button = chrome::queues(chrome::press_look(std::move(button), p[10], p[11]), {.kind = Kind::Open});
  El bar = El::column()
               .width_percent(1)
               .height(kClosedBar)
               .background(p[0])
               .child(El::group().width_percent(1).height(1).background(p[5]))
               .child(El::group()
                          .direction(el::FlexDirection::Row)
                          .width_percent(1)
                          .height(25)
                          .align_items(align::center)
                          .justify_content(el::content_align::space_between)
                          .child(El::group().padding_left(4).child(std::move(button)))
                          .child(text(closed_label(s), 12, 500, p[4]).padding_right(10)));
  return El::column()
      .key("playground-closed")
      .size(w, h)
      .child(s.app_view(app).size(w, std::max(h - kClosedBar, 0.0f)))
      .child(std::move(bar));
}

}  // namespace

namespace live {

El view(LiveSession& s, el::StateRef app, runtime::Runtime& rt) {
  const float w = rt.viewport[0], h = rt.viewport[1];
  const bool window_dark = rt.dark;
  // An override decides the look of the chrome through its lowest bit; without one the chrome
  // follows the window.
  const bool chrome_dark = s.appearance_override ? (s.appearance_override(app) & 1) != 0 : window_dark;
  const chrome::Palette p = kelp_kit::theme_colors(chrome_dark);
  if (!s.is_open) {
    // With the closed bar turned off, the application's view is returned untouched, with no
    // wrapper and no forced size.
    if (!s.closed_bar) return s.app_view(app);
    return closed_view(s, app, p, w, h);
  }
  // Appearance 2 follows the chrome; otherwise the lowest bit decides, 0 for light and 1 for dark.
  // The stage can therefore differ from the columns around it, which is why there are two
  // palettes.
  const bool stage_dark = s.appearance == 2 ? chrome_dark : (s.appearance & 1) != 0;
  const chrome::Palette stage_p = kelp_kit::theme_colors(stage_dark);
  // Accent and focus ring come from the window's own darkness, not from the override that the
  // chrome obeys.
  const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(window_dark);
  const auto [sidebar, side] = clamp_sidebar_width(s.record.sidebar_width, s.record.side_width, w);
  // The 2 is for the two dividers. In a window 320 wide, columns of 150 and 180 leave less than
  // nothing, and the stage gets 0.
  const float area = std::max(w - sidebar - side - 2, 0.0f);
  const float top_inset = runtime::chrome_top_inset(rt);
  const SidebarLook look{.palette = p, .dark = chrome_dark, .accent = theme.colors.accent, .top_inset = top_inset,
                         .width = sidebar, .height = h};
  // A function rather than one element, since the row needs two separate dividers.
  const auto divider = [&] { return El::group().size(1, h).background(p[5]); };
  // The edges come last and are absolute, so they lie over the columns without shifting them.
  // Their offsets centre 7 points on a 1-point divider: for a sidebar of 200 the edge spans 197 to
  // 204 around the divider at 200 to 201, and `w - side - 4` does the same on the right.
  return El::group()
      .key("playground")
      .direction(el::FlexDirection::Row)
      .size(w, h)
      .background(p[0])
      .child(live::sidebar(s, look))
      .child(divider())
      .child(stage_area(s, app, p, stage_p, theme.colors.focus_ring, area, h,
                        StoryCx{.dark = stage_dark, .reduce_motion = s.reduce_motion != 0 || rt.reduced_motion}))
      .child(divider())
      .child(side_column(s, app, p, chrome_dark, theme.colors.accent, side, h, top_inset))
      .child(edge(true, w, sidebar - 3, h))
      .child(edge(false, w, w - side - 4, h));
}

}  // namespace live
}  // namespace kelp::playground
