/*
 * Defines the one table that gives each motion defect its name, its wording for readers and its
 * number, and looks a number up by name. Checks refer to a kind by its string, so the name is the
 * link between a check, its threshold and the kind in a reported finding. The table is constant
 * and the lookup keeps no state.
 */
#include "kelp/motion_gate/defects.h"

#include <algorithm>
#include <limits>

namespace kelp::motion_gate {

// The thresholds have no common unit: some are opacities, others pt, seconds, frames, a count or a
// share, as each rule says. Some rows work in pairs: by their rules an unmount at opacity 0.6 is a
// pop-out, one at 0.3 a cut-exit, and one at 0.05 neither. The size is fixed here and in the
// header, so a new row needs both changed; a size larger than the list would leave a row with an
// empty name and threshold 0. The texts are literals, so views of them stay valid for the whole
// run.
const std::array<DefectKind, 27> DEFECTS{{
    {"pop-in", "mounts at or above this opacity, at full size, with no fade, growth or scale (and no ancestor transitioning)", 0.5f},
    {"pop-out", "unmounts at or above this opacity: it vanished instead of leaving", 0.5f},
    {"cut-exit", "unmounts above this opacity, below pop-out's: a fade cut short", 0.05f},
    {"jump", "an edge moves at least this many pt in one frame between still frames, where it shows (its visible part, or what it holds that shows, moves with it, or it brings what it holds into view with no input)", 2},
    {"offset-jump", "a jump of a scroll's content: every row in it moved by the same delta in one frame", 2},
    {"appear-then-jump", "mounts, then moves at least this many pt on its next frame", 2},
    {"jerk", "a moving edge's per-frame step changes by more than this many pt from one frame to the next", 10},
    {"stop-start", "a travelling edge rests (under 0.5 s) and sets off again the same way this many times in 2 s, with no input but data arriving: it moves in kicks, not one glide", 3},
    {"reversal", "a travelling edge heads this many pt the wrong way and turns back, with no input mid-flight (one monotonic path)", 1},
    {"overshoot", "passes where it comes to rest by this many pt (bounce 0)", 1},
    {"jiggle", "an edge reverses twice or more within one motion, over at least this many pt", 1},
    {"text-swap", "a text element's words change in one frame at or above this opacity, with no roll or crossfade (streaming text excepted)", 0.5f},
    {"fade-snap", "a mounted element's opacity steps by at least this in one frame: it blinks on or off instead of fading", 0.5f},
    {"flicker", "opacity dips by at least this much and comes back within 0.3 s, or an element vanishes and comes back at its place", 0.3f},
    {"faint", "geometry checks skip frames fainter than this opacity: a row fading out can't be seen to lurch", 0.25f},
    {"load-motion", "a row that loaded with the view moves or fades by more than this after its first frame (no animation on load)", 1},
    {"never-settles", "still changing by more than this in the last half second of the run, long after the last input (loops excepted)", 0.05f},
    {"loop-jump", "a loop's phase steps this many periods off its usual step in one frame: it restarted or skipped (a remount, or a new loop where one was running)", 0.03f},
    {"wakes-after-end", "still asking for frames this many seconds after the cell's motion ended (a run that finished)", 1},
    {"lands-unseen", "travels at least this many pt in plain view, then its clip cuts it from view in one frame where it rests: it flew somewhere you can't see", 40},
    {"remount", "words start leaving while the same words mount elsewhere within this many frames: one thing fades out at its old place as its copy fades in (its row lost its key)", 2},
    {"unpinned", "a scroll pinned to its end has its content's bottom this many pt below the viewport with no input since: it stopped following", 2},
    {"scroll-commit", "the app ran its view (its `poll`, a handler or a layout read) on 6 or more of a scroll's frames and at least this share of them: a scroll needs no commit, so each one is a frame's whole view rebuilt mid-gesture", 0.25f},
    {"snap", "a painted property steps by at least this in one frame between frames that hold still, with no input, `Tx::instant` commit or mark asking for it: a colour by OKLab ΔE 0.08 (weighted by the area that shows and its opacity), a corner by 3 pt, a blur by 2 pt, a border by 1 pt, a new image, or two surfaces trading places (z-order). `(pixels)`: a region of the composited window, where no element changed", 1},
    {"flash", "a painted property (or a region of the window) steps out by at least this and comes at least halfway back within 0.4 s, or drifts out and snaps back: a surface that drops out for a frame, or blinks before what replaces it fades in", 0.5f},
    {"changes-twice", "a painted property (or region) changes, rests from 2 frames to this many seconds, then carries on the same way with no input between: one change landed as two", 0.25f},
    {"twice", "two siblings share one key (Kelp's `#dup`), so one thing shows twice, as an optimistic copy beside the server's", 0},
}};

namespace check {

// Infinity for an unknown name means that a test for "at least the threshold" never holds for a
// finite value. A misspelt name therefore switches such a check off without an error, while a test
// for "below the threshold" would hold for each finite value.
float threshold_of(std::string_view name) {
  // Compares the name of each row by content and case, and takes the first match, so a second row
  // with the same name would never be read.
  const auto row = std::ranges::find(DEFECTS, name, &DefectKind::name);
  return row == DEFECTS.end() ? std::numeric_limits<float>::infinity() : row->threshold;
}

}  // namespace check

}  // namespace kelp::motion_gate
