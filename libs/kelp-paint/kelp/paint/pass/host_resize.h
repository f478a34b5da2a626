#pragma once
// A host's new size and device scale reaching its runtime: whether it needs a new
// layout, the content-height mode kept working, and what depends on the scale dropped.

#include <functional>
#include <optional>

namespace kelp::paint::pass {

// The runtime fields a host resize reads and writes; the two hooks reach runtime state
// that lives elsewhere (the text flights, the scene nodes' sampling marks).
struct HostView {
  float width = 0;   // points
  float height = 0;  // points
  float scale = 1;   // device scale
  float scene_scale = 1;
  bool content_height = false;  // the window's height follows its content
  bool content_height_enabled = false;
  std::optional<float> height_override;
  bool visible_area_override = false;
  bool relayout = false;
  bool relayout_companion = false;
  std::function<void()> drop_text_flights;
  std::function<void()> resample_scene;
};

struct Resized {
  bool changed = false;
  std::optional<float> scale;   // after a change
  std::optional<float> height;  // in content-height mode
};

Resized host_resize(HostView& view, float width, float height, float scale);

}  // namespace kelp::paint::pass
