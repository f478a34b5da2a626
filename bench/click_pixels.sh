#!/usr/bin/env bash
# Click → pixels, side by side: Talvo's main window, a GTK 4 window drawing with
# cairo and one drawing with GL (bench/gtk4_rail_window.c: a rail of buttons of
# the same size) on one Xvfb with openbox, each pressed ROUNDS times on a rail
# item by bench/click_damage, which times the XTEST press to the window's first
# DAMAGE report. The windows take turns, one press each a round; prints each
# window's median and quartiles, and the pixels its answer redrew.
#   bench/click_pixels.sh [rounds]    (default 48; run from the top of the tree)
# BINARY=path overrides the program (default build/bench/src/talvo), BENCH=folder
# the folder of gtk4_rail_window and click_damage (default build/bench/bench).
# TALVO_AT=x:y and GTK_AT=x:y are the pressed points, in the windows' own pixels:
# the main window's first rail item (Dictation) and the peer's first button;
# TALVO_OTHER_AT (Snippets) takes turns with the first in the run that switches pages.
# A second run times Tab moving the focus, in each window given the input focus.
set -euo pipefail

rounds=${1:-48}
binary=${BINARY:-build/bench/src/talvo}
bench=${BENCH:-build/bench/bench}
talvo_at=${TALVO_AT:-110:117}
talvo_other_at=${TALVO_OTHER_AT:-75:149}
gtk_at=${GTK_AT:-50:30}
tab=23  # the Tab key's code on the X server's keyboard
for program in "$binary" "$bench/gtk4_rail_window" "$bench/click_damage"; do
  [ -x "$program" ] || { echo "click_pixels: $program is missing; build it in build/bench (bench/README.md)" >&2; exit 1; }
done
for tool in Xvfb openbox xdotool xwininfo dbus-run-session; do
  command -v "$tool" > /dev/null || { echo "click_pixels: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 2400x1700x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || { echo "click_pixels: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
exec 3<&-
export DISPLAY=":$display"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The first window that shows a name, once it does (at most 30 s).
window_named() {
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "click_pixels: no window named $1" >&2
  return 1
}

home="$work/talvo"
mkdir -p "$home/home" "$home/config" "$home/data" "$home/cache" "$home/state" "$home/runtime"
chmod 700 "$home/runtime"
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8 \
  dbus-run-session -- "$binary" > "$home/talvo.log" 2>&1 &
pids+=($!)
window_named '^Talvo$' > /dev/null
talvo=
for _ in $(seq 600); do
  for id in $(xdotool search --onlyvisible --name '^Talvo$' 2> /dev/null); do
    xwininfo -id "$id" | grep -q 'Width: 1180' && talvo=$id
  done
  [ -n "$talvo" ] && break
  sleep 0.05
done
[ -n "$talvo" ] || { echo "click_pixels: the main window did not show" >&2; exit 1; }
xdotool windowmove "$talvo" 0 0
sleep 2
# A fresh home opens on the setup; "Set up later" leads to the rail.
xdotool mousemove --window "$talvo" 69 770 click 1
GSK_RENDERER=cairo "$bench/gtk4_rail_window" > "$work/cairo.log" 2>&1 &
pids+=($!)
cairo=$(window_named 'GTK 4 rail window')
xdotool windowmove "$cairo" 1200 0
GSK_RENDERER=gl "$bench/gtk4_rail_window" > "$work/gl.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do
  gl=$(xdotool search --onlyvisible --name 'GTK 4 rail window' 2> /dev/null | grep -v "^$cairo\$" | head -n1 || true)
  [ -n "$gl" ] && break
  sleep 0.05
done
[ -n "$gl" ] || { echo "click_pixels: the GL window did not show" >&2; exit 1; }
xdotool windowmove "$gl" 0 850
# Every window's start (its first frames, the program's start-up transitions) is over.
sleep 3
echo "a press on a rail item:"
"$bench/click_damage" "$rounds" "talvo:$talvo:$talvo_at" "gtk4-cairo:$cairo:$gtk_at" "gtk4-gl:$gl:$gtk_at"
echo "a press on a rail item that switches the page (Talvo's two items take turns):"
"$bench/click_damage" "$rounds" "talvo-dictation:$talvo:$talvo_at" "talvo-snippets:$talvo:$talvo_other_at" \
  "gtk4-cairo:$cairo:$gtk_at" "gtk4-gl:$gl:$gtk_at"
echo "Tab:"
"$bench/click_damage" "$rounds" "talvo:$talvo:$talvo_at:$tab" "gtk4-cairo:$cairo:$gtk_at:$tab" \
  "gtk4-gl:$gl:$gtk_at:$tab"
