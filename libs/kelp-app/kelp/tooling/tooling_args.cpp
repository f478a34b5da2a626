/*
 * Answers from the parsed options alone whether a run does without real windows and how its scroll
 * bars show; neither method changes the options.
 */
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling {

bool ToolingArgs::is_tooling_run() const {
  if (snap || tree || html || video || strip || desktop) return true;
  if (list_scenes || first_pixels || list_windows) return true;
  // With --native the recording options trace the real windows instead.
  return !native && (script || trace || frames || out || duration.kind != DurationKind::unset);
}

el::ScrollBarMode ToolingArgs::scroll_bar_mode() const {
  if (!scroll_bars) return el::ScrollBarMode::WhenScrolling;
  // The cases name every enumerator without a default, so -Wswitch can point out a new one.
  switch (*scroll_bars) {
    case ScrollBars::automatic: return el::ScrollBarMode::Automatic;
    case ScrollBars::always: return el::ScrollBarMode::Always;
    case ScrollBars::when_scrolling: break;
  }
  return el::ScrollBarMode::WhenScrolling;
}

}  // namespace kelp::tooling
