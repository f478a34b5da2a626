#pragma once
// Where the title bar's window buttons of a desktop that puts them over the
// window's content would sit: `--chrome` paints them into every written
// frame and lists the elements that lie under them at the snapshot's frame,
// so that a window can keep its controls out of their way.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/app/app_spec.h"
#include "kelp/runtime/reads/snapshot.h"

namespace kelp::tooling::headless {

// The first button's corner when the window has buttons over its content:
// its declared place, or (7, 6) under a title bar the application draws.
std::optional<el::Point> title_buttons_of(const app::WindowGeometry& geometry);

// The three buttons, 14 points square, 23 points apart.
std::array<el::Rect, 3> button_rects(el::Point at);
// The area around them: 4 points out on every side of the row.
el::Rect button_area(el::Point at);

// Paints the three buttons (red, yellow, green discs) and a one-pixel outline
// of their area into the frame at `scale`; pixels outside it are skipped and
// alpha is left alone.
void draw_chrome_marks(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       const std::array<el::Rect, 3>& buttons, float scale);

// The report's lines: one per keyed element, text box, button or icon that
// shows under the area, then the summary with the first button's place.
std::string chrome_report(const std::vector<runtime::ElementSnapshot>& elements, el::Point at);

}  // namespace kelp::tooling::headless
