#pragma once
// The events the platform reports for one window, and why the loop woke.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "kelp/platform/geometry.h"
#include "kelp/platform/keys.h"

namespace kelp::platform {

using Instant = std::chrono::steady_clock::time_point;

// The window's inner size changed (physical pixels; 0 x 0 when minimised on
// some platforms).
struct Resized {
  PhysicalSize size;
  bool operator==(const Resized&) const = default;
};
// The window's outer position changed.
struct Moved {
  PhysicalPosition position;
  bool operator==(const Moved&) const = default;
};
struct CloseRequested {
  bool operator==(const CloseRequested&) const = default;
};
struct Destroyed {
  bool operator==(const Destroyed&) const = default;
};
struct Focused {
  bool focused = false;
  bool operator==(const Focused&) const = default;
};
struct KeyboardInput {
  KeyEvent event;
  // Made up by the platform when focus moves (keys held while the window
  // gained or lost focus), not typed by the user.
  bool synthetic = false;
  bool operator==(const KeyboardInput&) const = default;
};
struct ModifiersChanged {
  Modifiers modifiers;
  bool operator==(const ModifiersChanged&) const = default;
};

struct ImeEnabled {
  bool operator==(const ImeEnabled&) const = default;
};
struct ImePreedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> cursor;  // byte range in `text`
  bool operator==(const ImePreedit&) const = default;
};
struct ImeCommit {
  std::string text;
  bool operator==(const ImeCommit&) const = default;
};
struct ImeDisabled {
  bool operator==(const ImeDisabled&) const = default;
};
using ImeEvent = std::variant<ImeEnabled, ImePreedit, ImeCommit, ImeDisabled>;
struct Ime {
  ImeEvent event;
  bool operator==(const Ime&) const = default;
};

struct PointerEntered {
  bool operator==(const PointerEntered&) const = default;
};
struct PointerMoved {
  PointerPosition position;
  bool operator==(const PointerMoved&) const = default;
};
struct PointerLeft {
  bool operator==(const PointerLeft&) const = default;
};

enum class ButtonState : std::uint8_t { Pressed, Released };
enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
struct Button {
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Pressed;
  std::uint16_t number = 0;  // the platform's button number (for Other)
  bool operator==(const Button&) const = default;
};

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };
// One finger of a touch screen that came down, moved, lifted or was taken away by the
// system, at a position in the window's physical pixels from its top left.
struct Touch {
  TouchPhase phase = TouchPhase::Started;
  std::uint64_t id = 0;  // the platform's identifier of the finger
  double x = 0, y = 0;
  bool operator==(const Touch&) const = default;
};
struct LineDelta {
  float x = 0, y = 0;  // lines (wheel notches); positive y scrolls content up
  bool operator==(const LineDelta&) const = default;
};
struct PixelDelta {
  double x = 0, y = 0;  // physical pixels
  bool operator==(const PixelDelta&) const = default;
};
struct Wheel {
  std::variant<LineDelta, PixelDelta> delta;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const Wheel&) const = default;
};

// A touchpad pinch: the change of the fingers' spread since the last report, as a
// share of their spread when they came down (0.1 when they spread by a tenth).
struct Pinch {
  double delta = 0;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const Pinch&) const = default;
};
// The turn of a touchpad pinch since the last report, in degrees, clockwise.
struct Rotation {
  double delta = 0;
  TouchPhase phase = TouchPhase::Moved;
  bool operator==(const Rotation&) const = default;
};

struct ScaleFactorChanged {
  double scale_factor = 1.0;
  bool operator==(const ScaleFactorChanged&) const = default;
};
enum class Theme : std::uint8_t { Light, Dark };
struct ThemeChanged {
  Theme theme = Theme::Light;
  bool operator==(const ThemeChanged&) const = default;
};
// The window became fully hidden by other windows (or shown again).
struct Occluded {
  bool occluded = false;
  bool operator==(const Occluded&) const = default;
};
struct RedrawRequested {
  bool operator==(const RedrawRequested&) const = default;
};

struct HoveredFile {
  std::filesystem::path path;
  bool operator==(const HoveredFile&) const = default;
};
struct HoveredFileCancelled {
  bool operator==(const HoveredFileCancelled&) const = default;
};
struct DroppedFile {
  std::filesystem::path path;
  bool operator==(const DroppedFile&) const = default;
};

// The window's visible (mapped) state changed.
struct VisibilityChanged {
  bool visible = false;
  bool operator==(const VisibilityChanged&) const = default;
};

using WindowEvent =
    std::variant<Resized, Moved, CloseRequested, Destroyed, Focused, KeyboardInput, ModifiersChanged, Ime,
                 PointerEntered, PointerMoved, PointerLeft, Button, Wheel, ScaleFactorChanged, ThemeChanged, Occluded,
                 RedrawRequested, HoveredFile, HoveredFileCancelled, DroppedFile, VisibilityChanged, Touch, Pinch,
                 Rotation>;

// Why the loop woke up for this iteration.
struct TimerReached {
  Instant start;      // when the loop started waiting
  Instant requested;  // the instant that had been asked for
  bool operator==(const TimerReached&) const = default;
};
struct WaitCancelled {
  Instant start;
  std::optional<Instant> requested;
  bool operator==(const WaitCancelled&) const = default;
};
struct PollCause {
  bool operator==(const PollCause&) const = default;
};
struct InitCause {
  bool operator==(const InitCause&) const = default;
};
using StartCause = std::variant<TimerReached, WaitCancelled, PollCause, InitCause>;

}  // namespace kelp::platform
