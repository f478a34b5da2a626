#pragma once
// The kit's transient notification: a card with an optional leading icon, a
// title, an optional description, an optional close button and an optional
// row of the caller's action buttons. It slides up into place when first
// shown and one card height down out of view when the caller stops showing
// it. The toast region stacks cards in the window's bottom-right corner.

#include <optional>
#include <string>
#include <vector>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct StatusCardConfig {
  std::optional<El> icon;  // shown in the leading icon slot
  std::string title;
  std::vector<El> actions;  // buttons the caller built; empty: no action row
  std::string key;
  std::optional<std::string> description;
  // Present: a close button is shown and these are applied to it, which is
  // how the caller attaches its close handler.
  std::optional<Modifiers> close;
};

struct StatusCard {
  static El view(StatusCardConfig config, const KitTheme& theme);
  // The cards in the given order, stacked in the bottom-right corner.
  static El region(std::vector<El> cards);
};

}  // namespace kelp_kit
