#!/usr/bin/env bash
# --encode-opus against opusenc on the same 120 s WAV: whole-process wall time
# and peak resident memory, medians of alternating runs.
#
#   bench/encode_opus.sh [talvo-binary] [runs] [rate]
#
# The binary defaults to build/bench/src/talvo (a Release build: `cmake -S . -B
# build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench
# --target talvo`). "floor" is the program's own peak when it encodes a 20 ms
# file (its libraries loaded and touched, no audio to speak of); "added" is what
# the 120 s encode adds to it, to be compared with opusenc's whole peak. Needs
# opusenc (opus-tools), python3 and /usr/bin/time (scripts/install-deps).
set -euo pipefail
talvo=${1:-build/bench/src/talvo}
runs=${2:-9}
rate=${3:-48000}
for tool in opusenc python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
done
[ -x "$talvo" ] || { echo "no program at $talvo" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 120 s of a voice-like signal: a gliding tone with syllable-rate envelope and
# noise; and its first 20 ms.
python3 - "$work/in.wav" "$rate" 120 <<'PY'
import math, random, struct, sys, wave
path, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rng = random.Random(1)
n = int(rate * seconds)
frames = bytearray()
phase = 0.0
for i in range(n):
    t = i / rate
    phase += 2 * math.pi * (180 + 60 * math.sin(2 * math.pi * 0.7 * t)) / rate
    env = 0.5 + 0.5 * math.sin(2 * math.pi * 3 * t)
    x = 0.3 * env * (math.sin(phase) + 0.4 * math.sin(3 * phase)) + rng.gauss(0, 0.02)
    frames += struct.pack('<h', max(-32768, min(32767, int(round(x * 32767)))))
with wave.open(path, 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(frames))
PY
python3 - "$work/tiny.wav" "$rate" <<'PY'
import sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(int(sys.argv[2])); w.writeframes(b'\x00\x01' * (int(sys.argv[2]) // 50))
PY

# Prints "seconds kilobytes" for one run of the command.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: >"$work/talvo" >"$work/opusenc" >"$work/floor"
for ((i = 0; i < runs; i++)); do
  measure "$talvo" --encode-opus "$work/tiny.wav" "$work/tiny.opus" >>"$work/floor"
  measure "$talvo" --encode-opus "$work/in.wav" "$work/talvo.opus" >>"$work/talvo"
  measure opusenc --quiet --bitrate 64 --comp 10 "$work/in.wav" "$work/opusenc.opus" >>"$work/opusenc"
done

t_wall=$(cut -d' ' -f1 "$work/talvo" | median)
o_wall=$(cut -d' ' -f1 "$work/opusenc" | median)
t_rss=$(cut -d' ' -f2 "$work/talvo" | median)
o_rss=$(cut -d' ' -f2 "$work/opusenc" | median)
floor=$(cut -d' ' -f2 "$work/floor" | median)
echo "input: 120 s, $rate Hz, 16-bit mono; $runs alternating runs each; medians"
printf '%-28s %8s %12s\n' "" "wall s" "peak KiB"
printf '%-28s %8s %12s\n' "talvo --encode-opus" "$t_wall" "$t_rss"
printf '%-28s %8s %12s\n' "opusenc --bitrate 64 --comp 10" "$o_wall" "$o_rss"
printf '%-28s %8s %12s\n' "talvo floor (20 ms file)" "" "$floor"
awk -v tw="$t_wall" -v ow="$o_wall" -v tr="$t_rss" -v fl="$floor" -v orss="$o_rss" 'BEGIN {
  printf "time talvo/opusenc: %.3f (goal below 1)\n", tw / ow
  printf "memory the encode adds: %d KiB; twice opusenc peak: %d KiB (goal: within)\n", tr - fl, 2 * orss
}'
