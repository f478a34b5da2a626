#pragma once
// Texts in flight: a text captured where it was painted flies to where matching text
// is now laid out, the old copy fading out as the new one fades in. A flight starts
// from a handler's request; each paint moves it, draws both copies above the rest of
// the frame, and drops it once it has landed or its target is gone.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/el/handler_args.h"
#include "kelp_motion/segment.h"

namespace kelp::text {
struct TextCx;
}  // namespace kelp::text

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

struct TextFlight {
  std::string source;  // key of the element the text leaves
  std::string target;  // key of the element it lands in
  std::vector<draw::Instance> old_glyphs;  // the source's glyphs as painted, device pixels
  el::Rect old_rect;                       // the source's text rectangle, points
  // The progress from 0 to 1 as the displacement of a spring started at `start`.
  kelp_motion::Segment progress;
  double start = 0;  // motion time
  // As the last paint left them.
  float old_alpha = 1, new_alpha = 0;
  float destination_height = 0;
  el::Rect painted_rect;  // where the old text was drawn, points
  el::Rect landing_rect;  // where it lands, points
};

// A flight of the text captured at `rect` with `glyphs`, leaving at motion time `now`
// on a spring of the given duration and bounce.
TextFlight start_flight(std::string source, std::string target, std::vector<draw::Instance> glyphs, el::Rect rect,
                        double now, float spring_duration, float spring_bounce);

struct FlightFrame {
  double now = 0;  // motion time
  bool reduced_motion = false;
  float scale = 1;
  text::TextCx* text = nullptr;
};

class TextFlights {
 public:
  void start(TextFlight flight) { flights_.push_back(std::move(flight)); }
  // A change of the device scale: the captured glyphs no longer match the window.
  void clear() { flights_.clear(); }
  bool empty() const { return flights_.empty(); }
  const std::vector<TextFlight>& flights() const { return flights_; }

  // Moves every flight to this paint's place of its target (`drawn`: the build's boxes
  // by node) and appends both copies' instances; drops the flights whose target is gone
  // or leaving, and those that landed. True while some are still in the air.
  bool paint(const window_state::WindowState& rt, std::span<const build::DrawnRect> drawn, const FlightFrame& frame,
             std::vector<draw::Instance>& instances);

  // How much of the source text still shows in the air: above 0 the element itself
  // hides its text.
  float source_weight(const std::string& key_path, std::optional<std::string_view> own_key, double now,
                      bool reduced_motion) const;
  // A flight draws this element's text.
  bool is_target(const std::string& key_path, std::optional<std::string_view> own_key) const;
  // A flight leaves from or lands in this element.
  bool involves(const std::string& key_path, std::optional<std::string_view> own_key) const;

 private:
  std::vector<TextFlight> flights_;
};

}  // namespace kelp::paint::feed
