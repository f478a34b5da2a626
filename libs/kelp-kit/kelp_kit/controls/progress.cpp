/*
 * Builds the element trees of the progress bar and the spinner. ProgressBar::view clamps the value
 * once and hands the same optional to the header, the accessible range and the track, so an absent
 * value leaves out the percentage and the range and turns the fill into a sweeping segment. Header
 * and track are hidden from accessibility, since the outer element carries the label and value.
 * The spinner stacks two icons and loops just the arc.
 */
#include "kelp_kit/controls/progress.h"

#include <algorithm>
#include <cmath>

#include "kelp_motion/looping.h"

namespace kelp_kit {

const KitIcon kLoaderRing{"kit-loader-ring",
                          {R"(<circle cx="8" cy="8" r="6" stroke="currentColor" stroke-width="2" fill="none"/>)", 16}};
// The arc runs on the ring's own circle (centre 8,8, radius 6), about 119 degrees clockwise from
// the top, so it stays on the ring as it turns.
const KitIcon kLoaderArc{
    "kit-loader-arc",
    {R"(<path d="M8 2A6 6 0 0 1 13.258 10.89" stroke="currentColor" stroke-width="2" stroke-linecap="round" fill="none"/>)",
     16}};

namespace {

El progress_header(const ProgressBar& c, std::optional<float> v, const KitTheme& t) {
  El header = El::group()
                  .key("header")
                  .direction(kelp::el::FlexDirection::Row)
                  .gap(8)
                  .align_items(kelp::el::item_align::center)
                  .a11y_hidden();
  if (c.label) header = std::move(header).child(styled_text(*c.label, t.text_styles.relaxed, t.colors.dialog_title).key("label"));
  // An empty flexible spacer takes the free width and pushes the percentage to the right edge,
  // with or without a label.
  header = std::move(header).child(El::group().flex(1));
  if (v && c.show_value) {
    header = std::move(header).child(styled_text(percent_text(*v), t.text_styles.relaxed, t.colors.text_muted_2).key("value"));
  }
  return header;
}

El progress_fill(std::optional<float> v, const KitTheme& t) {
  El fill = El::group().key("fill").height_percent(1).radius(999).background(t.colors.control_mark_off);
  if (v) return std::move(fill).width_percent(*v);
  // Enters at the left edge, crosses the whole track (four of its own
  // widths) and leaves at the right.
  return std::move(fill).width_percent(0.25f).loop(
      {.curve = kelp_motion::curve::Sweep{.from = {-1, 0}, .to = {4, 0}}, .period = 1.4, .delay = 0});
}

// Clipping hides the sweeping segment while it is outside the track at either end.
El progress_track(std::optional<float> v, const KitTheme& t) {
  return El::group()
      .key("track")
      .width_percent(1)
      .height(8)
      .radius(999)
      .background(t.colors.control_fill)
      .border(1, t.colors.control_border)
      .clip()
      .a11y_hidden()
      .child(progress_fill(v, t));
}

El progress_value(El el, float v) {
  // Rounding to four places drops float noise: 0.123456 becomes 0.1235. The text is made from the
  // unrounded fraction.
  const double rounded = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
  return std::move(el).value_range({.value = rounded, .min = 0, .max = 1}).description(percent_text(v));
}

}  // namespace

// Doesn't clamp, so 1.5 would give 150%; the view passes a clamped fraction.
std::string percent_text(float fraction) { return std::to_string(std::lround(fraction * 100.0f)) + "%"; }

El ProgressBar::view(ProgressBar c, const KitTheme& t) {
  const std::optional<float> v = c.value ? std::optional(std::clamp(*c.value, 0.0f, 1.0f)) : std::nullopt;
  El el = El("progressbar").direction(kelp::el::FlexDirection::Column).width_percent(1).gap(4);
  if (c.label) el = std::move(el).label(*c.label);
  if (v) el = progress_value(std::move(el), *v);
  // Asking for show_value without a value still makes a header, holding just the spacer.
  if (c.label || c.show_value) el = std::move(el).child(progress_header(c, v, t));
  return std::move(el).child(progress_track(v, t));
}

El Spinner::view(Loader c, const KitTheme& t) {
  const Color ink = c.color.value_or(t.colors.icon_muted);
  return El("progressbar")
      .label("Loading")
      .size(c.size, c.size)
      .child(El::icon(kLoaderRing.drawing, c.size).absolute(0, 0, std::nullopt, std::nullopt).color(ink).opacity(0.2f))
      .child(El::icon(kLoaderArc.drawing, c.size)
                 .absolute(0, 0, std::nullopt, std::nullopt)
                 .color(ink)
                 .loop({.curve = kelp_motion::curve::Spin{}, .period = 0.9, .delay = 0}));
}

}  // namespace kelp_kit
