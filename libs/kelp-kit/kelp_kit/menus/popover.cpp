/*
 * Takes an element out of the flow and attaches the anchor, presence and spring settings that
 * place and fade it. The placement is first split into a side and an alignment; the side then
 * decides whether the popover's size may be limited. Nothing is measured here, only recorded on
 * the element.
 */
#include "kelp_kit/menus/popover.h"

#include <utility>

namespace kelp_kit {
namespace {

namespace anchor = kelp_layout::anchor;

struct PopoverSide {
  std::uint8_t side;
  std::uint8_t align;
};

// RightStart leaves the switch and shares the final return, which also gives any value outside the
// enum a defined result.
PopoverSide popover_side(Placement placement) {
  switch (placement) {
    case Placement::AboveCentre:
      return {anchor::kTop, anchor::kCenter};
    case Placement::AboveStart:
      return {anchor::kTop, anchor::kStart};
    case Placement::AboveEnd:
      return {anchor::kTop, anchor::kEnd};
    case Placement::BelowCentre:
      return {anchor::kBottom, anchor::kCenter};
    case Placement::BelowStart:
      return {anchor::kBottom, anchor::kStart};
    case Placement::BelowEnd:
      return {anchor::kBottom, anchor::kEnd};
    case Placement::LeftCentre:
      return {anchor::kLeft, anchor::kCenter};
    case Placement::RightCentre:
      return {anchor::kRight, anchor::kCenter};
    case Placement::RightStart:
      break;
  }
  return {anchor::kRight, anchor::kStart};
}

// Shows up at once and fades out when it is no longer emitted.
kelp_motion::PresenceSpec popover_presence() {
  // The entry look is already fully opaque at scale 1, so no fade-in is visible; only the exit
  // changes opacity.
  const kelp_motion::Look enter{.opacity = 1, .scale = 1};
  const kelp_motion::Look leave{.opacity = 0, .scale = 1};
  return {.enter_duration = 0.1f,
          .enter_bounce = 0,
          .exit_duration = 0.25f,
          .exit_bounce = 0,
          .enter = enter,
          .exit = leave,
          .exit_flag = 1};
}

}  // namespace

El anchor_popover(El el, const KitTheme& theme, std::string anchor_key, Placement placement, float gap) {
  const PopoverSide where = popover_side(placement);
  const bool vertical = where.side == anchor::kTop || where.side == anchor::kBottom;
  // Must be computed before `anchor_key` is moved below. Side placements and an empty key get no
  // size limit.
  const bool fit = vertical && !anchor_key.empty();
  return std::move(el)
      .absolute(std::nullopt, std::nullopt, std::nullopt, std::nullopt)
      .anchored({.key = std::move(anchor_key),
                 .gap = gap,
                 .size_limit = static_cast<std::uint8_t>(fit ? 1 : 0),
                 .snap = 0,
                 .align = where.align,
                 .side = where.side})
      .presence(popover_presence())
      .spring(theme.motion_list.duration, theme.motion_list.bounce)
      .floating_layer();
}

}  // namespace kelp_kit
