#pragma once
// The pill: the floating indicator over other
// windows while the user dictates. Every tick it derives a `PillModel` from
// the controller's facts and rebuilds its view only when the model changed;
// its handlers are closures over `Pill` that ask the controller through the
// shared link.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelp/el/el.h"
#include "kelp/runtime/tx.h"
#include "main_window/facts.h"

namespace talvo::pill {

using main_window::ControllerFacts;
using main_window::ControllerLink;
using main_window::Instant;

enum class PillAction : std::uint8_t { Copy = 0, Cancel = 1, SignIn = 2, Retry = 3 };
const char* action_label(PillAction action);

struct PillNotice {
  std::string text;
  bool faded = false;
  bool success = false;
  bool operator==(const PillNotice&) const = default;
};

struct PillSuggestion {
  std::string heard;
  std::string replacement;
  float remaining = 1;
  bool stale = false;
  bool operator==(const PillSuggestion&) const = default;
};

struct PillModel {
  std::optional<PillNotice> notice;
  std::optional<PillSuggestion> suggestion;
  std::uint32_t accent = 0x716880;
  std::array<float, 7> bars{5, 9, 13, 17, 13, 9, 5};
  bool expanded = false;
  bool recording = false;
  bool busy = false;
  bool cancellable = false;
  std::optional<PillAction> action;
  bool operator==(const PillModel&) const = default;
};

PillModel pill_model(const ControllerFacts& c, Instant now);

struct Pill {
  explicit Pill(std::shared_ptr<ControllerLink> l);
  PillModel model;
  std::shared_ptr<ControllerLink> link;
  // The overlay's per-tick hook: true when the model changed.
  bool update(Instant now);
};

kelp::el::El pill_view(const PillModel& model);
kelp::el::El pill_row(std::string key);
// The pill's context menu at the window point `at`, with its one item "Quit".
void open_pill_menu(kelp::el::Point at, kelp::runtime::Tx& tx);
kelp::el::El pill_round_button(std::string key, std::string glyph, std::uint32_t fill, float diameter,
                               std::uint32_t glyph_colour);

// The overlay's size and the radius of its corners, in points.
inline constexpr float kPillWidth = 440, kPillHeight = 112;
inline constexpr float kPillCornerRadius = 28;

}  // namespace talvo::pill
