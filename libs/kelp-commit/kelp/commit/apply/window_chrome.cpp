/*
 * Settles a window's chrome state in place and records what changed in two flags: `changed` for
 * new settings, `host_update` for a new inset, offsets or style. take_chrome stores the settings
 * even when there is no bar, then stops; with a bar it derives the inset and rests the offsets and
 * style. Values already in line raise no flag, so repeated calls stay quiet.
 */
#include "kelp/commit/apply/window_chrome.h"

#include <algorithm>

namespace kelp::commit::apply {
namespace {

constexpr float kCaptionSpan = 46.0f;
constexpr float kCaptionMargin = 14.0f;
constexpr float kFullInset = 67.0f;

// A difference that chrome_differs ignores, such as an inset value without an inset kind, leaves
// the kept settings as they are.
void keep_settings(runtime::WindowChrome& chrome, const runtime::ChromeSettings& next) {
  if (!chrome_differs(chrome.settings, next)) return;
  chrome.settings = next;
  chrome.changed = true;
}

// The inset comes from the bar's state before a companion without a bar takes it away.
void derive_inset(runtime::WindowChrome& chrome, std::uint32_t state) {
  // `state` is the caller's copy, so it stays usable once the kept one is cleared.
  if (!chrome.companion_state) chrome.state = std::nullopt;
  const float inset = chrome_top_inset(state, chrome.extra_inset, chrome.extent);
  if (inset != chrome.top_inset) {
    chrome.top_inset = inset;
    chrome.host_update = true;
  }
}

void rest_offsets(runtime::WindowChrome& chrome) {
  if (std::ranges::all_of(chrome.offsets, [](float o) { return o == 0.0f; })) return;
  chrome.offsets = {};
  chrome.host_update = true;
}

void rest_style(runtime::WindowChrome& chrome) {
  if (chrome.style.back() == runtime::kChromeStyleRest.back()) return;
  chrome.style = runtime::kChromeStyleRest;
  chrome.host_update = true;
}

}  // namespace

bool chrome_differs(const runtime::ChromeSettings& kept, const runtime::ChromeSettings& next) {
  if (kept.inset_kind != next.inset_kind) return true;
  // The kinds are equal from here on, so testing `kept` alone covers both sides.
  if (kept.inset_kind && kept.inset_value != next.inset_value) return true;
  if (kept.inset_kind == runtime::ChromeInset::ValueAndPair && kept.inset_pair != next.inset_pair) return true;
  if (kept.value.has_value() != next.value.has_value()) return true;
  return kept.value && *kept.value != *next.value;
}

float chrome_top_inset(std::uint32_t state, bool extra_inset, float extent) {
  if (state == 0 && !extra_inset) return 0.0f;
  if ((state & 1u) != 0) return extent + kCaptionSpan + kCaptionMargin;
  return kFullInset;
}

void take_chrome(runtime::WindowChrome& chrome, const runtime::ChromeSettings& next) {
  keep_settings(chrome, next);
  if (!chrome.state) return;
  derive_inset(chrome, *chrome.state);
  rest_offsets(chrome);
  rest_style(chrome);
}

// Unlike take_chrome this leaves `host_update` alone; the caller learns of a change only from the
// result.
bool rest_insets(runtime::WindowChrome& chrome) {
  const float inset =
      chrome.state ? chrome_top_inset(*chrome.state, chrome.extra_inset, chrome.extent) : 0.0f;
  const bool changed = inset != chrome.top_inset ||
                       std::ranges::any_of(chrome.offsets, [](float o) { return o != 0.0f; });
  chrome.top_inset = inset;
  chrome.offsets = {};
  return changed;
}

}  // namespace kelp::commit::apply
