/*
 * Turns the cursor an element asks for into as few window calls as possible, by comparing it with
 * what the window's state last recorded. Named and hidden cursors go straight to the window, while
 * images go through the thread's cache and, on a miss, its pending queue.
 */
#include "kelp/el/cursor.h"

#include <array>
#include <utility>

#include "kelp/el/cursor_cache.h"
#include "kelp/el/cursor_os.h"

namespace kelp::el {

std::string_view cursor_name(CursorKind kind) {
  // Indexed by the enum's value, so the order must match CursorKind; Hidden (10) and Image (11)
  // lie past the end and give "default".
  static constexpr std::array<std::string_view, 10> kNames = {
      "default", "pointer", "text", "grab", "grabbing", "not-allowed", "move", "col-resize", "row-resize", "crosshair"};
  const auto i = static_cast<std::size_t>(kind);
  return i < kNames.size() ? kNames[i] : "default";
}

namespace {

bool same_kind(const std::optional<Cursor>& a, const std::optional<Cursor>& b) {
  if (!a || !b) return !a && !b;
  return a->kind == b->kind;
}

// An image cursor: a cached conversion is applied now, a miss waits for the
// event loop's idle step.
void apply_image(const std::shared_ptr<cursor::CursorWindow>& window, const Cursor& c, float scale) {
  // Cancelled first, or an older queued image would replace this cursor at the idle step.
  cursor::cancel_pending(window.get());
  const CursorKey key{.bytes = c.bytes, .hotspot = c.hotspot, .scale = scale};
  const auto found = cursor::with_cache([&](CursorCache& cache) { return cache.lookup(key); });
  if (!found) {
    cursor::queue_pending({.window = window, .bytes = c.bytes, .hotspot = c.hotspot, .scale = scale});
  } else if (found->failed()) {
    window->set_cursor_icon("default");
  } else {
    window->set_custom_cursor(found->handle);
  }
}

}  // namespace

void Cursor::apply_os(CursorState& state, const std::shared_ptr<cursor::CursorWindow>& window,
                      const std::optional<Cursor>& cursor, bool over) {
  const float scale = window->scale_factor();
  // Cleared up front, so after the pointer leaves nothing counts as applied and coming back sends
  // the cursor again.
  const std::optional<Cursor> previous = std::exchange(state.applied, std::nullopt);
  if (!over) {
    if (previous) {
      cursor::cancel_pending(window.get());
      window->set_cursor_icon("default");
    }
    return;
  }
  state.applied = cursor;
  if (cursor && cursor->kind == CursorKind::Image) {
    const float previous_scale = std::exchange(state.scale, scale);
    // An unchanged image returns before the cancel, so a request still waiting for it stays
    // queued.
    if (previous && *previous == *cursor && previous_scale == scale) return;
    apply_image(window, *cursor, scale);
    return;
  }
  if (same_kind(previous, cursor) || !cursor) return;
  cursor::cancel_pending(window.get());
  if (cursor->kind == CursorKind::Hidden) {
    window->set_custom_cursor(state.transparent);
  } else {
    window->set_cursor_icon(cursor_name(cursor->kind));
  }
}

}  // namespace kelp::el
