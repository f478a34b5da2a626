/*
 * Turns the table of radar dots into absolutely placed squares with rounded corners, one keyed
 * child per dot, inside a box of the requested size. The view works out colour and scale once;
 * radar_dot applies them and makes each dot either still or looping.
 */
#include "kelp_kit/controls/progress.h"
#include "kelp_kit/feedback/radar.h"
#include "kelp_motion/looping.h"

namespace kelp_kit {
namespace {

El radar_dot(const feedback::radar::RadarDot& dot, std::size_t index, float scale, const Color& ink) {
  const float side = dot.size * scale;
  El el = El::group()
              .key("d" + std::to_string(index))
              .size(side, side)
              .absolute(dot.x * scale, dot.y * scale, std::nullopt, std::nullopt)
              .radius(0.24f * side)
              .background(ink);
  // A dot without keyframes keeps one fixed opacity and gets no loop.
  if (!dot.keyframes) return std::move(el).opacity(dot.static_opacity);
  // The phase goes into the curve's offset, so the loops all share a delay of 0.
  return std::move(el).loop({.curve = kelp_motion::curve::Wave{.points = *dot.keyframes,
                                                               .period = dot.period,
                                                               .offset = dot.phase,
                                                               .rest = dot.start_opacity,
                                                               .extra = dot.extra},
                             .period = dot.period,
                             .delay = 0});
}

}  // namespace

El RadarLoader::view(Loader c, const KitTheme& t) {
  const Color ink = c.color.value_or(t.colors.dialog_title);
  // Size 32 gives scale 2, turning a 2-unit dot into a 4-point one.
  const float scale = c.size / 16;
  const std::vector<feedback::radar::RadarDot>& dots = feedback::radar::DOTS();
  std::vector<El> children;
  children.reserve(dots.size());
  for (std::size_t i = 0; i < dots.size(); ++i) children.push_back(radar_dot(dots[i], i, scale, ink));
  return El("progressbar").label("Loading").size(c.size, c.size).children(std::move(children));
}

}  // namespace kelp_kit
