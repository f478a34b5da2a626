#!/bin/sh
# Latency from the key release to the text in the target window, measured
# from outside the talvo program: the dictation road test holds Ctrl+Shift+Space
# through XTEST on a private X server while a paced microphone plays speech,
# releases it, and times the moment the X server handled the release against
# the moment the target window read the pasted text; the loopback stand-in
# service answers at once. Before each paste another program holds the
# clipboard, as users leave it: xclip with plain text, an owner of seven
# forms (a page copied from a browser), an image; the rounds go through them
# in turn. Prints each paste and the medians per owner and overall, with the
# program's own figures beside them (release to sealed, to upload end, to the result,
# result to paste, release to paste).
# Run from the top of the tree after `make test` (or a build in build/test).
set -e
build=${BUILD:-build/test}
rounds=${ROUNDS:-7}
out=$(TALVO_ROAD_RUNS=$rounds "$build/src/main/app_main_tests" \
  --gtest_filter='DictationRoad.HoldingTheShortcutDictatesIntoTheFocusedWindow')
median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) exit 1; print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
# The value of one key in the lines that start with `prefix`, for one owner
# (any owner when the pattern is empty).
values() { echo "$out" | grep "^$1: {\"owner\": \"$2" | sed -n "s/.*\"$3\": \([0-9]*\).*/\1/p"; }
echo "$out" | sed -n 's/^paste figures: //p'
echo "$out" | sed -n 's/^latency sample: //p'
for owner in xclip 'seven forms' png ''; do
  printf '%s: release to text in the target, median of %s: %s ms; the program: release to sealed %s ms, to upload end %s ms, to the result %s ms, result to paste %s ms, release to paste %s ms\n' \
    "${owner:-all}" "$(values 'paste figures' "$owner" release_to_text_ms | wc -l)" \
    "$(values 'paste figures' "$owner" release_to_text_ms | median)" \
    "$(values 'latency sample' "$owner" release_to_sealed_ms | median)" \
    "$(values 'latency sample' "$owner" release_to_upload_end_ms | median)" \
    "$(values 'latency sample' "$owner" release_to_result_ms | median)" \
    "$(values 'latency sample' "$owner" result_to_paste_ms | median)" \
    "$(values 'latency sample' "$owner" release_to_paste_ms | median)"
done
