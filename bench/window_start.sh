#!/usr/bin/env bash
# Start-up and memory of the program with its main window open: starts
# build/release/src/talvo (as `make run` builds it) RUNS times on its own Xvfb
# with a session bus and a private home, and reads the launch report the
# program writes into KELP_READY_DIR once the main window presented its first
# frame (ready_ms: from the process's start). SETTLE seconds later it reads the
# resident memory (VmRSS) and its peak (VmHWM) and ends the program. The cache
# folder is kept from run to run, as a user's is: the first run starts cold.
# Prints each run, then the first run and the medians of the others. The resident
# memory is also split by where it lies (from /proc/PID/smaps): anonymous memory (the
# heap arenas, thread stacks, the software GPU's memory and compiled code), the
# LLVM library (a software Vulkan driver compiles with it), the other libraries and
# the program, and the font files.
#   bench/window_start.sh [runs]    (default 9; run from the top of the tree)
# BINARY=path overrides the program, SETTLE=seconds the wait before reading memory.
# The peer: BINARY=build/bench/bench/gtk4_window (a GTK 4 window of the same size
# writing the same launch record), with GSK_RENDERER=cairo or gl passed through.
# PEER=path runs that peer too, right after the program in every round, on the
# same server, so that both see the same load (PEER_RENDERER is its GSK_RENDERER,
# cairo by default); the medians are then given for each.
# CACHE=cold starts every run with an empty cache folder, the driver's shader
# cache (MESA_SHADER_CACHE_DIR) inside it: each run is a first start on a machine.
# SETUP=complete starts the program as after a finished setup (the default, pending,
# is a first start with the setup flow open).
set -euo pipefail

runs=${1:-9}
binary=${BINARY:-build/release/src/talvo}
settle=${SETTLE:-3}
[ -x "$binary" ] || { echo "window_start: $binary is missing; build it with 'make run' first" >&2; exit 1; }
for tool in Xvfb dbus-run-session; do
  command -v "$tool" > /dev/null || { echo "window_start: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
pid=
stop_app() {
  # The program first (dbus-run-session does not pass its end on), then its session.
  if [ -n "$pid" ]; then
    kill "$pid" 2> /dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2> /dev/null || true
  fi
  pid=
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2> /dev/null || true
    wait "$app_pid" 2> /dev/null || true
  fi
  app_pid=
}
cleanup() {
  stop_app
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "window_start: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
exec 3<&-

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "-"; exit} print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
kb_of() { awk -v field="$1:" '$1 == field {print $2}' "/proc/$2/status"; }
# Resident megabytes of a process's mappings as "anon llvm libs fonts": a mapping's
# header names its file in field 6 (none, or a bracketed name, for anonymous memory).
rss_split() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {
         name = $6
         if (name == "" || name ~ /^\[/) kind = "anon"
         else if (name ~ /libLLVM/) kind = "llvm"
         else if (name ~ /\.(ttf|otf|ttc|pcf|woff2?)$/ || name ~ /\/fonts\//) kind = "fonts"
         else kind = "libs"
         next
       }
       $1 == "Rss:" { kb[kind] += $2 }
       END { printf "%.1f %.1f %.1f %.1f\n", kb["anon"] / 1024, kb["llvm"] / 1024, kb["libs"] / 1024, kb["fonts"] / 1024 }' \
    "/proc/$1/smaps"
}

programs=("$binary")
[ -n "${PEER:-}" ] && programs+=("$PEER")
[ -z "${PEER:-}" ] || [ -x "$PEER" ] || { echo "window_start: $PEER is missing" >&2; exit 1; }

# One start of program $2 as run $1, its line appended to the program's runs file $3,
# with GSK_RENDERER $4 when it is not empty.
start_one() {
  local run=$1 program=$2 runs_file=$3 renderer=$4
  local name home cache
  name=$(basename "$runs_file")
  home="$work/run$run-$name"
  cache="$work/cache-$name"
  [ "${CACHE:-kept}" = cold ] && cache="$home/cache"
  mkdir -p "$home/home" "$home/config" "$home/data" "$home/state" "$home/runtime" "$home/ready" "$cache"
  chmod 700 "$home/runtime"
  if [ "${SETUP:-pending}" = complete ]; then
    mkdir -p "$home/data/talvo"
    # The store reads a file with its required fields only: a partial one is
    # unreadable, and its notice would be drawn too.
    echo '{"version":1,"theme":"system","save_history":true,"setup":{"status":"complete","step":"try_it","microphone_checked":true,"shortcut_checked":true,"dictation_tried":true},"entries":[]}' \
      > "$home/data/talvo/history.json"
  fi
  env -i PATH="$PATH" DISPLAY=":$display" HOME="$home/home" \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$cache" \
    MESA_SHADER_CACHE_DIR="$cache/mesa_shader_cache" \
    XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8 KELP_READY_DIR="$home/ready" \
    ${renderer:+GSK_RENDERER="$renderer"} dbus-run-session -- "$program" > "$home/talvo.log" 2>&1 &
  app_pid=$!
  local record=
  for _ in $(seq 600); do
    record=$(find "$home/ready" -maxdepth 1 -type f ! -name '.*' | head -n1)
    [ -n "$record" ] && break
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.05
  done
  [ -n "$record" ] || { echo "window_start: run $run of $program showed no window" >&2; cat "$home/talvo.log" >&2; exit 1; }
  local ready
  ready=$(sed -n 's/.*"ready_ms":\([0-9]*\).*/\1/p' "$record")
  pid=$(sed -n 's/^{"pid":\([0-9]*\).*/\1/p' "$record")
  sleep "$settle"
  kill -0 "$pid" 2> /dev/null || { echo "window_start: run $run of $program exited" >&2; cat "$home/talvo.log" >&2; exit 1; }
  local rss peak split
  rss=$(kb_of VmRSS "$pid")
  peak=$(kb_of VmHWM "$pid")
  split=$(rss_split "$pid")
  stop_app
  # shellcheck disable=SC2086 # the split is four numbers
  printf '%-4s %-14s %10s %10.1f %10.1f %8s %8s %8s %8s\n' "$run" "$(basename "$program")" "$ready" \
    "$(echo "$rss / 1024" | bc -l)" "$(echo "$peak / 1024" | bc -l)" $split | tee -a "$runs_file"
  rm -rf "$home"
}

printf '%-4s %-14s %10s %10s %10s %8s %8s %8s %8s\n' run program ready_ms rss_mb peak_mb anon llvm libs fonts
for run in $(seq "$runs"); do
  for i in "${!programs[@]}"; do
    renderer=${GSK_RENDERER:-}
    [ "$i" -gt 0 ] && renderer=${PEER_RENDERER:-cairo}
    start_one "$run" "${programs[$i]}" "$work/runs$i" "$renderer"
  done
done

for i in "${!programs[@]}"; do
  runs_file="$work/runs$i"
  printf '%s:\n' "${programs[$i]}"
  if [ "${CACHE:-kept}" = cold ]; then
    printf '  cold starts, median: %s ms\n' "$(awk '{print $3}' "$runs_file" | median)"
  else
    printf '  first (cold cache) start: %s ms\n' "$(head -n1 "$runs_file" | awk '{print $3}')"
    printf '  later starts, median: %s ms\n' "$(tail -n +2 "$runs_file" | awk '{print $3}' | median)"
  fi
  printf '  resident memory, median: %s MB (peak %s MB)\n' \
    "$(awk '{print $4}' "$runs_file" | median)" "$(awk '{print $5}' "$runs_file" | median)"
  printf '  resident memory by where it lies, medians: anonymous %s MB, LLVM %s MB, other libraries %s MB, fonts %s MB\n' \
    "$(awk '{print $6}' "$runs_file" | median)" "$(awk '{print $7}' "$runs_file" | median)" \
    "$(awk '{print $8}' "$runs_file" | median)" "$(awk '{print $9}' "$runs_file" | median)"
done
