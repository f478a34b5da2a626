#!/bin/sh
# Latency from the key release to the text in the target window, measured
# from outside the talvo program: the dictation road test holds Ctrl+Shift+Space
# through XTEST on a private X server while a paced microphone plays speech,
# releases it, and times the moment the X server handled the release against
# the moment the target window read the pasted text; the loopback stand-in
# service answers at once. Prints each run and the medians, with the program's
# own release-to-upload-end and release-to-paste figures beside them.
# Run from the top of the tree after `make test` (or a build in build/test).
set -e
build=${BUILD:-build/test}
runs=${RUNS:-15}
out=$(TALVO_ROAD_RUNS=$runs "$build/src/main/app_main_tests" \
  --gtest_filter='DictationRoad.HoldingTheShortcutDictatesIntoTheFocusedWindow')
median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) exit 1; print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
echo "$out" | sed -n 's/^paste figures: //p'
printf 'release to text in the target, median of %s: %s ms\n' "$runs" \
  "$(echo "$out" | sed -n 's/^paste figures: {"release_to_text_ms": \([0-9]*\)}/\1/p' | median)"
printf 'the program: release to upload end, median: %s ms; release to paste, median: %s ms\n' \
  "$(echo "$out" | sed -n 's/^latency sample: {"release_to_upload_end_ms": \([0-9]*\),.*/\1/p' | median)" \
  "$(echo "$out" | sed -n 's/^latency sample: .*"release_to_paste_ms": \([0-9]*\)}/\1/p' | median)"
