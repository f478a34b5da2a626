/*
 * Turns a text into a clipped row with one child element per grapheme cluster. The view first gets
 * the plan, which says for each cluster its id and whether it is new, then derives the roll
 * offsets from the direction and the plan's sense. Entering clusters get staggered springs and
 * start out of place, while the others start in place. Container and children carry the same mode
 * mark, and a child's key holds the cluster's id, so a cluster that stays is the same element in
 * the next build.
 */
#include "kelp_kit/rolling_text/rolling_text.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "kelp/el/paint.h"

namespace kelp_kit {
namespace {

using kelp_motion::Look;
using kelp_motion::PresenceSpec;
using kelp_motion::SpringSpec;

// Each entering cluster starts a little after the one before it, up to six steps.
constexpr float kStaggerStep = 0.03f;
constexpr std::size_t kStaggerSteps = 6;
constexpr SpringSpec kStayEnter{0.3f, 0.0f};
constexpr SpringSpec kStayExit{0.24f, 0.0f};

// The comparison is exact: only this very duration with no bounce counts as instant, and a spring
// that is merely very short still animates.
bool instant_spring(const SpringSpec& s) { return s.duration == 0.000001f && s.bounce == 0.0f; }

Look roll_look(float opacity, std::array<float, 2> fraction) {
  return Look{.reveal_edge = std::nullopt, .opacity = opacity, .offset = {0, 0, fraction[0], fraction[1]}};
}

// The change spring; the instant spring snaps instead of moving.
El with_change_spring(El el, const SpringSpec& s) {
  el = std::move(el).spring(s.duration, s.bounce);
  return instant_spring(s) ? std::move(el).instant() : std::move(el);
}

// Text mode runs the commit's springs quicker; numeric mode carries its own mark.
El with_mode_flag(El el, bool numeric) {
  if (numeric) {
    el.flags_mut().mark_b = 1;
  } else {
    el.flags_mut().mark = 1;
  }
  return el;
}

struct RollBleed {
  float x, y;
};

// Room around the line for glyphs that roll past its box.
RollBleed bleed_of(const TextStyle& s) {
  // With a font size of 16 and a line height of 20 this gives 4.8 and 2.4. The floors matter for
  // small text: at size 6 the width would be 1.8 and becomes 2.
  return {.x = std::max(0.3f * s.size, 2.0f), .y = std::max(0.12f * s.resolved_line_height(), 1.0f)};
}

El rolling_container_of(const RollingText& c, const TextStyle& style, const RollOffsets& offsets) {
  const RollBleed b = bleed_of(style);
  El el = El("text")
              .key(c.key)
              .label(c.text)
              .direction(kelp::el::FlexDirection::Row)
              .height(style.resolved_line_height() + 2 * b.y)
              .padding_x(b.x)
              .padding_y(b.y);
  // The footprint stays that of the text line while the rolling glyphs have room.
  el.style_mut().set_margin_left(-b.x);
  el.style_mut().set_margin_right(-b.x);
  el.style_mut().set_margin_top(-b.y);
  el.style_mut().set_margin_bottom(-b.y);
  el = std::move(el).clip();
  // The fade is as wide as the added padding, so it dims glyphs on their way out but not those at
  // rest in the line's box.
  el.decor_mut().edge_fade = kelp::el::EdgeFade{.left = b.x, .right = b.x, .top = b.y, .bottom = b.y};
  el = std::move(el).presence(PresenceSpec{.enter_duration = c.spring.duration,
                                           .enter_bounce = c.spring.bounce,
                                           .exit_duration = c.spring.duration,
                                           .exit_bounce = c.spring.bounce,
                                           .enter = roll_look(0, offsets.enter),
                                           .exit = roll_look(0, offsets.exit),
                                           .exit_flag = 1});
  return with_mode_flag(with_change_spring(std::move(el), c.spring), c.numeric);
}

struct RolledClusterLook {
  SpringSpec change, enter, exit;
  Look enter_look, exit_look;
};

RolledClusterLook entering_look(const RollingText& c, const RollOffsets& offsets, std::size_t entered_before) {
  // The step lengthens the spring and is not a separate delay: at the default 0.36 the first
  // entering cluster takes 0.36, the second 0.39, and the seventh and all later ones 0.54.
  const float d = c.spring.duration + kStaggerStep * static_cast<float>(std::min(entered_before, kStaggerSteps));
  const SpringSpec staggered = SpringSpec::checked(d, c.spring.bounce);
  return {.change = staggered,
          .enter = staggered,
          .exit = c.spring,
          .enter_look = roll_look(0, offsets.enter),
          .exit_look = roll_look(0, offsets.exit)};
}

// The enter look is opaque and not displaced, so a cluster shown without rolling in, as on the
// first sight of a key, appears where it belongs. Its exit still rolls.
RolledClusterLook staying_look(const RollingText& c, const RollOffsets& offsets) {
  return {.change = c.spring,
          .enter = kStayEnter,
          .exit = kStayExit,
          .enter_look = roll_look(1, {0, 0}),
          .exit_look = roll_look(0, offsets.exit)};
}

struct RolledClusterText {
  const ClusterPlan& plan;
  std::uint32_t offset;  // the cluster's byte offset in the whole text
};

El rolling_cluster_of(const RollingText& c, const RolledClusterText& ct, const std::shared_ptr<const std::string>& whole,
              const TextStyle& style, const Color& color, const RolledClusterLook& look) {
  El el = El::text(ct.plan.text).key(c.key + "." + std::to_string(ct.plan.id)).text_style(style);
  // The child draws its own cluster but refers to the whole text by byte offset; the shared
  // pointer lets all clusters use one copy of that text.
  el.text_mut().shared_runs = kelp::el::SharedRuns{.text = whole, .entry = ct.offset};
  // The container's label speaks for the whole text.
  el = std::move(el).color(color).a11y_hidden();
  el = std::move(el).presence(PresenceSpec{.enter_duration = look.enter.duration,
                                           .enter_bounce = look.enter.bounce,
                                           .exit_duration = look.exit.duration,
                                           .exit_bounce = look.exit.bounce,
                                           .enter = look.enter_look,
                                           .exit = look.exit_look});
  return with_mode_flag(with_change_spring(std::move(el), look.change), c.numeric);
}

}  // namespace

// In each direction the exit is the enter offset negated, so a roll passes through the line in one
// sense. Up brings the new cluster from below at {0, 1} and sends the old one off at {0, -1}; a
// falling value swaps the two.
RollOffsets roll_offsets(RollDirection direction, bool decreasing) {
  RollOffsets o{};
  switch (direction) {
    case RollDirection::Right: o = {.enter = {-1, 0}, .exit = {1, 0}}; break;
    case RollDirection::Left: o = {.enter = {1, 0}, .exit = {-1, 0}}; break;
    case RollDirection::Down: o = {.enter = {0, -1}, .exit = {0, 1}}; break;
    case RollDirection::Up: o = {.enter = {0, 1}, .exit = {0, -1}}; break;
  }
  if (decreasing) std::swap(o.enter, o.exit);
  return o;
}

El RollingText::view(RollingText c, const KitTheme& theme) {
  // The plan updates the key's remembered state, so it is made once per view and its result passed
  // on. The borrow of the thread's cache ends inside that call, before any element is built.
  const RollPlan plan = RollingText::plan(c.key, c.text, c.numeric, c.value);
  const TextStyle style = c.style.value_or(theme.text_styles.body);
  const Color color = c.color.value_or(theme.colors.label);
  const RollOffsets offsets = roll_offsets(c.direction, plan.decreasing);
  El el = rolling_container_of(c, style, offsets);
  const auto whole = std::make_shared<const std::string>(c.text);
  std::uint32_t offset = 0;
  std::size_t entered = 0;
  for (const ClusterPlan& p : plan.clusters) {
    // The count advances for entering clusters only: when 10 becomes 100 in text mode, the new 0
    // in third place is the first to enter and gets no stagger.
    const RolledClusterLook look = p.entering ? entering_look(c, offsets, entered++) : staying_look(c, offsets);
    el = std::move(el).child(rolling_cluster_of(c, {.plan = p, .offset = offset}, whole, style, color, look));
    // Offsets count bytes and advance for staying clusters too: in "é1" the 1 has offset 2, as the
    // é takes two bytes in UTF-8.
    offset += static_cast<std::uint32_t>(p.text.size());
  }
  return el;
}

}  // namespace kelp_kit
