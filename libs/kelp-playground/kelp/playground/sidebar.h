#pragma once
// The playground window's left column: the back button, the filter field,
// the story list as a tree of collapsible groups and the footer with the
// stage size, Reduce Motion and appearance buttons.

#include "kelp/playground/chrome.h"

namespace kelp::playground {

class LiveSession;

namespace live {

struct SidebarLook {
  const chrome::Palette& palette;
  bool dark = false;
  kelp_kit::Color accent;
  float top_inset = 0;
  float width = 0, height = 0;
};

el::El sidebar(const LiveSession& s, const SidebarLook& look);
el::El icon_toggle(const chrome::Palette& palette, std::string key, std::string_view icon, std::string text, bool on,
                   bool dark, runtime::PlaygroundRequest request);

}  // namespace live
}  // namespace kelp::playground
