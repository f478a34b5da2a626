/*
 * Finds or creates the state behind each bar and forwards the three kinds of live write to the
 * cells. View calls on one thread get the same state back for the same window and key.
 */
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

#include <map>
#include <string>
#include <utility>

namespace kelp_kit {
namespace {

constexpr std::size_t kRegistryLimit = 256;

using ScrollBarRegistry = std::map<std::pair<std::uint64_t, std::string>, std::shared_ptr<ScrollBarState>, std::less<>>;

ScrollBarRegistry& scroll_bar_registry() {
  thread_local ScrollBarRegistry registry;
  return registry;
}

}  // namespace

const ScrollBarStyle& ScrollBarState::style_or_fallback() const {
  if (style) return *style;
  thread_local const ScrollBarStyle fallback = ScrollBarStyle::of(KitTheme::base(true));
  return fallback;
}

std::shared_ptr<ScrollBarState> scroll_bar_state(std::uint64_t window, std::string_view viewport_key) {
  ScrollBarRegistry& r = scroll_bar_registry();
  std::pair<std::uint64_t, std::string> key{window, std::string(viewport_key)};
  if (const auto it = r.find(key); it != r.end()) return it->second;
  // Views and closures that hold a dropped state keep it alive, but the next view under its key
  // starts with new cells and a new phase.
  if (r.size() >= kRegistryLimit) r.clear();
  auto state = std::make_shared<ScrollBarState>();
  r.emplace(std::move(key), state);
  return state;
}

std::size_t scroll_bar_registry_size() { return scroll_bar_registry().size(); }

void live_set(LiveLanes& cell, const Lanes& value) { cell.write(value, kelp::runtime::live::SetMode::Spring); }

void live_set_at_once(LiveLanes& cell, const Lanes& value) {
  cell.write(value, kelp::runtime::live::SetMode::Value);
}

void live_pulse(LiveLanes& cell, const Lanes& first, const Lanes& second, double delay) {
  // The delay must not be negative, as the cast to an unsigned count would be undefined; 0.75
  // becomes 750,000,000.
  cell.pulse(first, second, static_cast<std::uint64_t>(delay * 1e9));
}

}  // namespace kelp_kit
