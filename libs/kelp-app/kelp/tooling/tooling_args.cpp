#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling {

bool ToolingArgs::is_tooling_run() const {
  if (snap || tree || html || video || strip || desktop) return true;
  if (list_scenes || first_pixels || list_windows) return true;
  // With --native the recording options trace the real windows instead.
  return !native && (script || trace || frames || out || duration.kind != DurationKind::unset);
}

}  // namespace kelp::tooling
