/*
 * Builds the scroll area: the caller's content with a scroll observer added, and over it a track
 * holding a slot holding the thumb. The elements take their frames, fill and opacity from the live
 * cells of one shared ScrollBarState. A view call looks that state up, brings its cells in line
 * with the theme and registers closures that pass scroll reports, pointer moves and drags to the
 * handlers, which write the cells again.
 */
#include "kelp_kit/scroll_bar/scroll_bar.h"

#include <memory>
#include <utility>

#include "kelp/el/scroll_bar_context.h"
#include "kelp_kit/scroll_bar/scroll_bar_handlers.h"

namespace kelp_kit {
namespace {

using kelp::el::Binding;
using kelp::el::BoundProperty;
using kelp::el::ScrollBarContext;
using kelp::el::ScrollBarMode;
using kelp::runtime::live::BindingSource;
using kelp::runtime::live::SampleMode;

bool hides_when_idle(const ScrollBarContext& c) {
  switch (c.mode) {
    case ScrollBarMode::WhenScrolling: return true;
    case ScrollBarMode::Always: return false;
    case ScrollBarMode::Automatic: return c.automatic_hides;
  }
  // Reached just by a value outside the named modes, which then counts as hiding.
  return true;
}

// A new style rewrites the bar at once from the stored metrics; an unchanged
// one leaves the cells as the handlers last wrote them.
void adopt_bar_style(ScrollBarState& s, const ScrollBarStyle& style) {
  if (s.style && same_style(*s.style, style)) return;
  // Must come before the geometry: `geometry()` measures with the stored style and would otherwise
  // use the previous one or the fallback.
  s.style = style;
  const BarGeometry g = s.geometry();
  live_set_at_once(*s.color, thumb_color(style, s.wide()));
  live_set_at_once(*s.track, g.track);
  live_set_at_once(*s.slot, g.slot);
  // `wide()` is asked again here, so a theme change in the middle of a drag or hover keeps the
  // thumb wide.
  live_set_at_once(*s.thumb, thumb_rect(style, g.slot[3], s.wide()));
}

std::optional<kelp::runtime::SpringSpec> bar_binding_spring(std::optional<kelp_motion::SpringSpec> s) {
  if (!s) return std::nullopt;
  return kelp::runtime::SpringSpec{.duration = s->duration, .bounce = s->bounce};
}

// The binding shares ownership of the cell, so the element and the handlers see the same lanes. An
// absent spring is passed on as absent.
Binding written_binding(const std::shared_ptr<LiveLanes>& cell, BoundProperty kind,
                     std::optional<kelp_motion::SpringSpec> first, std::optional<kelp_motion::SpringSpec> second) {
  return Binding{.source = std::make_shared<const BindingSource>(BindingSource{.cell = cell, .mode = SampleMode::Written}),
                 .kind = kind,
                 .spring = bar_binding_spring(first),
                 .second_spring = bar_binding_spring(second)};
}

El pinned_top_left(El el) { return std::move(el).absolute(0.0f, 0.0f, std::nullopt, std::nullopt); }

// The content keeps the observer it had; the bar's runs after it.
El observed_bar_content(El content, std::string key, const std::shared_ptr<ScrollBarState>& s, bool auto_hide) {
  content = std::move(content).key(std::move(key));
  // Copied out before the slot is overwritten, since the new observer has to call it. `auto_hide`
  // is also captured by value, so a changed scroll bar mode reaches the observer with the next
  // view call.
  const kelp::el::ScrollObserver before = content.handlers().on_scroll;
  content.handlers_mut().on_scroll = kelp::el::ScrollObserver([before, s, auto_hide](const kelp::el::ScrollReport& r) {
    if (before) before(r);
    scroll_bar_report(*s, r, auto_hide);
  });
  return content;
}

El scroll_thumb_of(const std::shared_ptr<ScrollBarState>& s, const ScrollBarStyle& st) {
  El thumb = pinned_top_left(El().key("thumb")).radius(st.slot_thickness() / 2);
  // Frame and fill use the same spring, so width and colour change together when the pointer comes
  // over the track.
  thumb = std::move(thumb).set_binding(written_binding(s->thumb, BoundProperty::frame, st.thumb, std::nullopt));
  return std::move(thumb).set_binding(written_binding(s->color, BoundProperty::fill, st.thumb, std::nullopt));
}

El scroll_bar_of(const std::shared_ptr<ScrollBarState>& s, const ScrollBarStyle& st, ScrollDragTarget target) {
  El slot = pinned_top_left(El().key("thumb-slot"))
                .set_binding(written_binding(s->slot, BoundProperty::frame, st.thumb, std::nullopt))
                .child(scroll_thumb_of(s, st));
  // The track's frame has no spring and follows the viewport's size directly. Opacity is the one
  // binding with two springs, one for appearing and one for fading.
  El bar = pinned_top_left(El().key("scroll-bar"))
               .set_binding(written_binding(s->track, BoundProperty::frame, std::nullopt, std::nullopt))
               .set_binding(written_binding(s->opacity, BoundProperty::opacity, st.appear, st.fade))
               .a11y_hidden()
               .child(std::move(slot));
  // The drag handler sits on the whole bar rather than the thumb, so a press on the bare track
  // reaches it too. The closure's share of the state keeps it alive even after the registry drops
  // it.
  bar.handlers_mut().on_drag = kelp::el::SharedFn<void(kelp::el::HS, kelp::el::DragRecord&, kelp::runtime::Tx&)>(
      [s, target = std::move(target)](kelp::el::HS, kelp::el::DragRecord& d, kelp::runtime::Tx& tx) {
        scroll_bar_drag(*s, d, tx, target);
        tx.live_only = true;
      });
  return bar;
}

El pointer_tracked_area(El area, const std::shared_ptr<ScrollBarState>& s) {
  kelp::el::Handlers& h = area.handlers_mut();
  h.on_pointer_move_local = kelp::el::PointTxHandler([s](kelp::el::HS, kelp::el::Point p, kelp::runtime::Tx& tx) {
    scroll_bar_pointer(*s, p);
    tx.live_only = true;
  });
  h.on_hover_change = kelp::el::BoolTxHandler([s](kelp::el::HS, bool hovered, kelp::runtime::Tx& tx) {
    // Entering needs no action, because pointer moves report the position; leaving has no position
    // and is passed as none.
    if (!hovered) scroll_bar_pointer(*s, std::nullopt);
    tx.live_only = true;
  });
  return area;
}

}  // namespace

El ScrollBar::view(const KitTheme& theme, std::string viewport_key, std::string content_key, El content) {
  const ScrollBarStyle style = ScrollBarStyle::of(theme);
  const ScrollBarContext context = kelp::el::scroll_bar_context().value_or(ScrollBarContext{});
  const bool auto_hide = hides_when_idle(context);
  // Two viewports with the same key in one window would share this state, and so move each other's
  // bars.
  const std::shared_ptr<ScrollBarState> s = scroll_bar_state(context.window, viewport_key);
  adopt_bar_style(*s, style);
  // Built before both keys are moved from below. Keys "area" and "scroll" give the path
  // "area/scroll".
  ScrollDragTarget target{.key_path = viewport_key + "/" + content_key, .track_jumps = context.track_click_jumps};
  El area = El().key(std::move(viewport_key));
  area = std::move(area).child(observed_bar_content(std::move(content), std::move(content_key), s, auto_hide));
  area = std::move(area).child(scroll_bar_of(s, style, std::move(target)));
  return pointer_tracked_area(std::move(area), s);
}

}  // namespace kelp_kit
