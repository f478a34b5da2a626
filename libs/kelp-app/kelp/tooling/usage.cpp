/*
 * Keeps the help for the tooling options in one literal, apart from the code that prints it.
 * usage_text() hands out a view and touches no stream, while exit_with_usage() takes that view,
 * writes it out and ends the process. They share no state beyond the literal and need no order of
 * calls.
 */
#include "kelp/tooling/usage.h"

#include <cstdio>
#include <cstdlib>

namespace kelp::tooling::args {

// The compiler joins the adjacent pieces into one literal with static storage, so the view stays
// valid for the whole run and nothing is allocated. Every piece but the last ends in a line feed;
// a new piece without one would run into the text after it. Continuation lines are indented by 24
// spaces to sit under the descriptions. Defaults such as the scale of 2 are plain words here, so a
// change to an option or its default has to be made in this text by hand.
std::string_view usage_text() {
  return
    "usage: <app> [window]\n"
    "  --snap out.png        render offscreen (no window) at --at seconds\n"
    "  --scene NAME          start from a named scene (--list-scenes)\n"
    "  --playground [NAME]   open App::playground at launch, at a story; headless too\n"
    "  --variant N|NAME      open --playground's story on a variant (1 is the first)\n"
    "                        (--snap with --playground takes only the story's stage by default;\n"
    "                        --out, --video and --strip frames are the whole window)\n"
    "  --whole-window        --snap with --playground takes the whole window: list, stage and side\n"
    "  --crop KEY            crop --snap to the element with that key or path (with --playground,\n"
    "                        one on the stage, or anywhere in the window with --whole-window)\n"
    "  --at SECONDS          virtual time of the snapshot/tree (default: end of frames or script);\n"
    "                        mark:NAME or mark:NAME+0.5 for a script mark's time (also --start)\n"
    "  --size WxH            viewport in points      --scale N   device scale (default 2)\n"
    "  --theme dark|light    system appearance\n"
    "  --scroll-bars MODE    scroll bars: when-scrolling (headless default), always, automatic\n"
    "  --script FILE.json    timestamped input, replayed headless (move/down/up/tap/drag, keys,\n"
    "                        {\"focus\":false}); a key with \"repeat\":true is a held key's auto-repeat;\n"
    "                        {\"type\":\"mark\",\"name\":N} marks a time;\n"
    "                        {\"type\":\"shortcut\",\"chord\":\"cmd+space\"} presses a chord through its\n"
    "                        registered global shortcut handler, never on_key;\n"
    "                        an object adds \"displays\" and \"pointer\" for place() (kelp-placed, --tree)\n"
    "                        menu-pick with an \"id\" and menu-cancel answer a pop-up menu;\n"
    "                        file-dialog with a \"path\" and file-dialog-cancel a file dialog\n"
    "  --frames N --fps 60 --start S --out DIR     dump N frames from S seconds\n"
    "  --video out.mp4       stream frames into ffmpeg (.mp4 H.264, .mov ProRes 4444, .webm VP9);\n"
    "                        --frames N or --duration SECONDS|auto long (default auto: to the\n"
    "                        script's \"end\" mark, or 1 s after its last event)\n"
    "  --keys [CORNER]       draw keycaps for script keys and chords on frames (bottom-left default;\n"
    "                        bottom, bottom-right, top-left, top, top-right); never in --tree\n"
    "  --keys-theme auto|light|dark   cap colours (default auto: match the app's background)\n"
    "  --pointer             draw a ripple where the script presses\n"
    "  --desktop BACKDROP.png  draw every visible window at its placed frame, with corners and\n"
    "                        shadows, over the backdrop (scaled to fill). The output is --size\n"
    "                        points, else the script's primary display, else the backdrop's pixels\n"
    "                        at --scale; script x/y are output points, keys go to the key window;\n"
    "                        --window KEY picks the window --scene and --tree describe\n"
    "  --strip out.png --crop x,y,w,h --every K    tile dumped frames into one image\n"
    "                        (repeat --crop to stack several regions per frame; --cols N per row)\n"
    "  --tree out.json       element tree with animated values\n"
    "  --html out.html       the page as static HTML and CSS, at rest, for a web app's first paint\n"
    "                        (no GPU); --html-widths 360,640,1000 lays it out at each width and\n"
    "                        folds them into @media rules; --html-template FILE fills\n"
    "                        <!-- kelp:css --> and <!-- kelp:body --> in FILE\n"
    "  --trace out.jsonl     per-frame rects/opacity in motion-lint JSONL, with the tracks each frame\n"
    "                        sampled (tk) and why it was animating (quality.why)\n"
    "  --trace-all           trace unkeyed elements too, by path\n"
    "  --native             trace native submissions; --frames N stops after N frames\n"
    "  --first-pixels        report when the first GPU-complete offscreen pixels are readable\n"
    "  --window KEY         select a window for headless tools (run_windows, App::window)\n"
    "  --list-windows       list window keys using a deterministic virtual display\n"
    "  --chrome              draw where macOS puts the traffic lights; list elements overlapping them\n"
    "  other arguments are passed to the app (kelp::tooling::extra_args)";
}

// Control does not come back to the caller, so no return or fallback is needed after the call, and
// work that must be completed has to be done before it.
void exit_with_usage() {
  const std::string_view text = usage_text();
  // Written by length, because a string_view does not promise a terminating zero, and not as a
  // printf format, so a percent sign added to the text would print as itself.
  std::fwrite(text.data(), 1, text.size(), stderr);
  // The text's last line has no line feed of its own; without this one a shell prompt would follow
  // on the same line.
  std::fputc('\n', stderr);
  // Standard error is unbuffered by default, but if it has been given a buffer, the text is out
  // before exit handlers and static destructors run.
  std::fflush(stderr);
  // Asking for help counts as success, hence 0. std::exit still runs the exit handlers and
  // destroys static objects, but the destructors of locals in the calling functions are skipped.
  std::exit(0);
}

}  // namespace kelp::tooling::args
