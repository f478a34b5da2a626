#pragma once
// Applying the requests handlers queued, once per commit before the view:
// opening, closing, selecting and staging stories, variants, triggers, the
// stage's settings and the collapsed groups.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "kelp/el/states.h"

namespace kelp::playground {

class LiveSession;

namespace live {

// Checks a story and variant by name or number and, with a variant, chooses it.
std::expected<void, std::string> open_at(LiveSession& s, const std::optional<std::string>& name,
                                         const std::optional<std::string>& variant);

bool apply_requests(LiveSession& s, el::StateRef app, double frame_time);
void select_story(LiveSession& s, std::size_t index);
void stage_story(LiveSession& s, std::size_t index, el::StateRef app);
void fire_trigger(LiveSession& s, char32_t key);
void reveal_cursor(LiveSession& s);
// Widths a load gave, kept when finite and above 0, clamped and rounded.
void take_widths(LiveSession& s, float sidebar, float side);
// The variant count of the story: a scene's declared ones, a stateful story's own.
std::size_t variant_count(const LiveSession& s, std::size_t index);

}  // namespace live
}  // namespace kelp::playground
