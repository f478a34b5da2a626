#!/usr/bin/env bash
# Wake-ups of the dictation mode left alone: starts build/release/src/talvo (as
# `make run` builds it) under its own Xvfb and session bus with a private home,
# lets it settle, then counts each thread's context switches (voluntary plus
# involuntary, from /proc/PID/task/*/status) over the measured window and
# prints wakes per second per thread and for the whole process.
#   bench/idle_wakeups.sh [seconds]    (default 60; run from the top of the tree)
# The program starts as after a finished setup (SETUP=pending starts it as a
# first start, with the setup flow open).
# BINARY=path overrides the program, SETTLE=seconds the wait before counting,
# DESKTOP=sway runs it under a headless sway instead of Xvfb.
set -euo pipefail

seconds=${1:-60}
binary=${BINARY:-build/release/src/talvo}
settle=${SETTLE:-3}
[ -x "$binary" ] || { echo "idle_wakeups: $binary is missing; build it with 'make run' first" >&2; exit 1; }
desktop=${DESKTOP:-x11}
case "$desktop" in
  x11) server=Xvfb ;;
  sway) server=sway ;;
  *) echo "idle_wakeups: DESKTOP is x11 or sway" >&2; exit 1 ;;
esac
for tool in "$server" dbus-run-session; do
  command -v "$tool" > /dev/null || { echo "idle_wakeups: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
sway_pid=
app_pid=
pid=
cleanup() {
  # The program first: dbus-run-session does not pass its end on.
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
  [ -n "$sway_pid" ] && kill "$sway_pid" 2> /dev/null && wait "$sway_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
if [ "${SETUP:-complete}" = complete ]; then
  mkdir -p "$work/data/talvo"
  # The store reads a file with its required fields only: a partial one is
  # unreadable, and its notice would be measured too.
  echo '{"version":1,"theme":"system","save_history":true,"setup":{"status":"complete","step":"try_it","microphone_checked":true,"shortcut_checked":true,"dictation_tried":true},"entries":[]}' \
    > "$work/data/talvo/history.json"
fi

if [ "$desktop" = x11 ]; then
  # Xvfb picks a free display and writes its number to the pipe.
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 10 display <&3 || { echo "idle_wakeups: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  exec 3<&-
  session=(DISPLAY=":$display")
else
  # sway does not run as root: a system user of its own runs it, in a runtime
  # folder it owns, with one 1280 x 800 output drawn in software.
  user=talvo-sway
  getent passwd "$user" > /dev/null || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  mkdir -m 700 "$work/sway"
  chown "$user" "$work/sway"
  chmod 711 "$work"
  echo "output HEADLESS-1 resolution 1280x800 position 0,0 scale 1" > "$work/sway/config"
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/sway" HOME="$work/sway" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway/config" \
    > "$work/sway.log" 2>&1 &
  sway_pid=$!
  for _ in $(seq 100); do
    socket=$(find "$work/sway" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
    [ -n "$socket" ] && break
    sleep 0.1
  done
  [ -n "$socket" ] || { echo "idle_wakeups: sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
  session=(WAYLAND_DISPLAY="$socket")
fi

env -i PATH="$PATH" "${session[@]}" HOME="$work/home" \
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  dbus-run-session -- "$binary" > "$work/talvo.log" 2>&1 &
app_pid=$!

# The program runs as a child of dbus-run-session; find it.
for _ in $(seq 100); do
  pid=$(pgrep -P "$app_pid" -f "$(basename "$binary")" | head -n1 || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "idle_wakeups: the program did not start" >&2; cat "$work/talvo.log" >&2; exit 1; }
sleep "$settle"
kill -0 "$pid" 2> /dev/null || { echo "idle_wakeups: the program exited" >&2; cat "$work/talvo.log" >&2; exit 1; }

# tid name switches, one line per thread.
snapshot() {
  for task in /proc/"$pid"/task/*; do
    local tid=${task##*/} name switches
    name=$(cat "$task/comm" 2> /dev/null) || continue
    switches=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "$task/status" 2> /dev/null) || continue
    printf '%s\t%s\t%s\n' "$tid" "$name" "$switches"
  done
}

snapshot > "$work/before"
sleep "$seconds"
kill -0 "$pid" 2> /dev/null || { echo "idle_wakeups: the program exited while measured" >&2; cat "$work/talvo.log" >&2; exit 1; }
snapshot > "$work/after"

# A thread born during the window counts from zero; one that ended is left out.
awk -F '\t' -v seconds="$seconds" '
  NR == FNR { before[$1] = $3; next }
  {
    wakes = ($3 - ($1 in before ? before[$1] : 0)) / seconds
    total += wakes
    printf "%-8s %-16s %10.2f\n", $1, $2, wakes
  }
  END { printf "%-8s %-16s %10.2f\n", "all", "(process)", total }
' "$work/before" "$work/after" | { printf '%-8s %-16s %10s\n' tid thread wakes/s; cat; }
