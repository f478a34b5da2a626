#!/bin/sh
# Latency of the release in --transcribe-stream-file against the loopback
# stand-in service, for a 10 s recording streamed in real time: prints the
# JSON lines of the program (release_to_upload_end_ms, release_to_result_ms ...).
# Run from the top of the tree after `make test` (or a build in build/test).
set -e
build=${BUILD:-build/test}
seconds=${SECONDS_OF_AUDIO:-10}
TALVO_STREAM_SECONDS=$seconds "$build/src/main/app_main_tests" \
  --gtest_filter='ServiceModes.TranscribeStreamFileStreamsInRealTimeAndReportsTheRelease' |
  sed -n 's/^stream figures: //p'
