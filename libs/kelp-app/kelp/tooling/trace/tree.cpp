/*
 * Turns the runtime's current state into one JSON document: window values, elements, warnings,
 * open popups or dialogs, and the accessibility tree. Player snapshots are gathered first and
 * matched to elements by key path while each element is converted. Numbers are rounded for stable
 * output or become null when not finite, and facts that do not apply mostly leave their key out.
 * Nothing in the runtime is changed, since it is taken by const reference.
 */
#include "kelp/tooling/trace/tree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "json/reader.h"
#include "kelp/a11y/dump.h"
#include "kelp/a11y/tree.h"
#include "kelp/popup/trace_state.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/reads/trace_reads.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp/tooling/trace/media_state.h"
#include "kelp/window_state/popup_state.h"

namespace kelp::tooling::trace {
namespace {

using runtime::ElementSnapshot;
using Array = json::Value::Array;
using Object = json::Value::Object;

json::Value rect_value(const el::Rect& r) {
  return json::Value(Array{rounded(r.x, 2), rounded(r.y, 2), rounded(r.width, 2), rounded(r.height, 2)});
}

// Rounded in single precision, then widened.
json::Value rounded_f32(float v, float scale) {
  // With v 0.3337 and scale 1000, 333.7 rounds to 334 and gives the float nearest 0.334, whose
  // widened value is not exactly the double 0.334.
  const float r = std::round(v * scale) / scale;
  return finite_or_null(static_cast<double>(r));
}

// Offsets up to about a hundredth count as equal, so float noise between the layout and painted
// rects does not report a movement.
bool differs(const el::Rect& a, const el::Rect& b) {
  return std::fabs(a.x - b.x) > 0.01f || std::fabs(a.y - b.y) > 0.01f || std::fabs(a.width - b.width) > 0.01f ||
         std::fabs(a.height - b.height) > 0.01f;
}

// Missing text leaves the key out, whereas an empty string is still written, so a reader can tell
// the two apart.
void put_text(Object& o, const char* key, const std::optional<std::string>& text) {
  if (text) o.emplace(key, json::Value(*text));
}

// `media`: the players' snapshots by key path.
json::Value element(const ElementSnapshot& s, const std::map<std::string, video::MediaSnapshot>& media) {
  // These keys are written for every element, loopPhase as null when there is none. The keys added
  // below appear only when they apply, so their absence carries meaning.
  Object o{
      {"path", json::Value(s.key_path)},
      {"role", json::Value(std::string(s.role))},
      {"rect", rect_value(s.rect)},
      {"opacity", rounded_f32(s.opacity, 1000)},
      {"scale", rounded_f32(s.paint_scale, 10000)},
      {"blur", rounded(s.blur, 2)},
      {"focusable", json::Value(s.focusable)},
      {"focused", json::Value(s.focused)},
      {"focusVisible", json::Value(s.focus_visible)},
      {"inert", json::Value(s.inert)},
      {"loopPhase", s.loop_phase ? finite_or_null(*s.loop_phase) : json::Value(nullptr)},
      {"fill", json::Value(colour_text(s.fill))},
  };
  put_text(o, "key", s.key);
  put_text(o, "label", s.label);
  // A secure field's text and value stay in the field, whatever the record holds.
  if (!s.secure) {
    put_text(o, "text", s.text);
    put_text(o, "selected", s.selected);
  }
  if (s.has_text_color) o.emplace("color", json::Value(colour_text(s.text_color)));
  put_text(o, "help", s.help);
  if (s.level) o.emplace("level", json::Value(static_cast<std::uint64_t>(*s.level)));
  if (s.expanded) o.emplace("expanded", json::Value(*s.expanded));
  if (s.item_selected) o.emplace("itemSelected", json::Value(true));
  // Tells a reader why text and selected are missing from this element.
  if (s.secure) o.emplace("secure", json::Value(true));
  // The layout rect appears only when it differs from the painted one: an element painted at x 40
  // but laid out at x 100 gets a target with 100.
  if (differs(s.layout_rect, s.rect)) o.emplace("target", rect_value(s.layout_rect));
  if (s.moving) o.emplace("moving", json::Value(true));
  if (s.leaving) o.emplace("exiting", json::Value(true));
  // The limit is tested before rounding, so 0.002 still writes the key, with a value rounded to
  // zero.
  if (s.hover > 0.001f) o.emplace("hover", rounded(s.hover, 2));
  if (s.press > 0.001f) o.emplace("press", rounded(s.press, 2));
  if (s.drag_out) o.emplace("dragOut", json::Value(true));
  if (const auto m = media.find(s.key_path); m != media.end()) o.emplace("video", media_state(m->second));
  return json::Value(std::move(o));
}

std::optional<json::Value> file_dialog(const runtime::Runtime& rt) {
  const std::optional<window_state::OpenFileDialog>& d = rt.input.dialogs.open;
  if (!d) return std::nullopt;
  Object o{{"id", json::Value(d->id)}, {"title", json::Value(d->title)}};
  if (d->directory) o.emplace("directory", json::Value(d->directory->string()));
  if (d->file_name) o.emplace("fileName", json::Value(*d->file_name));
  return json::Value(std::move(o));
}

std::uint8_t channel(float linear, bool is_alpha) {
  float v = linear;
  if (!is_alpha) v = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  const float scaled = std::round(v * 255.0f);
  // The negated test catches NaN, which fails every ordered comparison. Both limits are handled
  // before the cast, because converting a float outside the byte's range is undefined.
  if (!(scaled > 0)) return 0;  // NaN too
  return scaled >= 255 ? 255 : static_cast<std::uint8_t>(scaled);
}

}  // namespace

// Red 1, green 0, blue 0.5 and alpha 1 give #ff00bcff.
std::string colour_text(const el::Color& c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (const std::uint8_t b : {channel(c.r, false), channel(c.g, false), channel(c.b, false), channel(c.a, true)}) {
    // High half first: 188 is 11 times 16 plus 12, written as bc.
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

namespace {

// The commit's warnings, [] while it keeps none.
json::Value warnings_of(const runtime::Runtime& rt) {
  Array out;
  // value_or returns a vector of its own, which the loop keeps alive after the temporary optional
  // is gone.
  for (const std::string& text : runtime::trace_reads::warnings(rt).value_or(std::vector<std::string>{}))
    out.push_back(json::Value(text));
  return json::Value(std::move(out));
}

}  // namespace

json::Value write_tree(const runtime::Runtime& rt, double t) {
  Array elements;
  // Taken once for the whole tree, so each element needs only a lookup.
  const std::map<std::string, video::MediaSnapshot> media = media_snapshots(rt.nodes);
  for (const ElementSnapshot& s : runtime::snapshot_list(rt)) elements.push_back(element(s, media));
  // t is the caller's time and anim_t the runtime's own motion time; they are separate values, and
  // neither is derived from the other here.
  Object doc{
      {"t", finite_or_null(t)},
      {"anim_t", finite_or_null(rt.motion_time.time)},
      {"viewport", json::Value(Array{finite_or_null(rt.viewport[0]), finite_or_null(rt.viewport[1])})},
      {"scale", finite_or_null(rt.scale)},
      {"dark_system", json::Value(rt.dark)},
      {"reduced_motion", json::Value(rt.reduced_motion)},
      {"time_scale", finite_or_null(rt.motion_time.time_scale)},
      {"animating", json::Value(rt.animating)},
      {"elements", json::Value(std::move(elements))},
      {"warnings", warnings_of(rt)},
  };
  if (std::optional<json::Value> menu = popup::trace_state(rt)) doc.emplace("popupMenu", std::move(*menu));
  if (std::optional<json::Value> dialog = file_dialog(rt)) doc.emplace("fileDialog", std::move(*dialog));
  // The title handlers set last, else the window's declared one.
  const std::string& title = rt.title ? *rt.title : rt.description.title;
  // An empty title is left out of the document, but is still passed to the accessibility update
  // below.
  if (!title.empty()) doc.emplace("title", json::Value(title));
  if (const auto& tip = rt.input.help.tooltip) {
    // The tooltip keeps its rect as four plain numbers; copying them into a Rect gives it the same
    // rounding and order as element rects.
    const el::Rect r{tip->rect[0], tip->rect[1], tip->rect[2], tip->rect[3]};
    doc.emplace("tooltip", json::Value(Object{{"rect", rect_value(r)}, {"text", json::Value(tip->text)}}));
  }
  // Built from the same runtime and the title chosen above, so both views describe the same state.
  const a11y::tree::TreeUpdate update = a11y::tree::full_update(rt, title);
  doc.emplace("accessibility", a11y::dump::write_accessibility(update, false));
  return json::Value(std::move(doc));
}

}  // namespace kelp::tooling::trace
