/*
 * Exercises the recorder without a device: its initial state, failure reporting, backlog
 * arithmetic, state changes and set-once instants. Broken locks are produced by throwing while a
 * guard is held.
 */
#include "talvo_audio/capture/recorder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace talvo::audio {
namespace {

// The guard is destroyed while the exception unwinds, which is what marks the lock poisoned. The
// exception is caught here so that the test goes on with the broken lock.
template <class Lock>
void poison(Lock& lock) {
  try {
    auto guard = lock.lock();
    throw std::runtime_error("holder ended abnormally");
  } catch (const std::runtime_error&) {
  }
}

TEST(Recorder, StartsEmptyWithItsCapacityReserved) {
  auto recorder = Recorder::create(480);
  EXPECT_EQ(recorder->state(), RecorderState::Recording);
  EXPECT_GE(recorder->samples.lock()->capacity(), 480u);
  EXPECT_FALSE(recorder->check_running());
  EXPECT_FALSE(recorder->speech_confirmed_at.get());
  EXPECT_EQ(recorder->level(), 0.0f);

  auto done = Recorder::from_samples({1, 2, 3});
  EXPECT_EQ(done->state(), RecorderState::Sealed);
  EXPECT_EQ(done->samples.lock()->size(), 3u);
}

TEST(Recorder, FirstFailureWins) {
  auto recorder = Recorder::create(1);
  recorder->record_failure("buffer overrun");
  recorder->record_failure("the device is no longer available");
  EXPECT_EQ(recorder->check_running(), "buffer overrun");
}

TEST(Recorder, BrokenFailureLockReadsAsStopped) {
  auto recorder = Recorder::create(1);
  poison(recorder->failure);
  // Recording into a poisoned lock must return quietly, and the text must not show up in
  // check_running.
  recorder->record_failure("ignored");
  EXPECT_EQ(recorder->check_running(), "The microphone recorder stopped unexpectedly");
}

TEST(Recorder, BacklogCountsUntakenSamplesAt24kHz) {
  auto recorder = Recorder::from_samples(std::vector<std::int16_t>(48000));
  // Half of the 48000 samples are untaken: 0.5 s, or 24000 bytes at 24 kHz PCM16.
  recorder->consumed = 24000;
  EXPECT_EQ(recorder->backlog_bytes(48000), 24000u);
  // A consumed count past the stored length must give 0, not a wrapped unsigned difference.
  recorder->consumed = 50000;
  EXPECT_EQ(recorder->backlog_bytes(48000), 0u);
  recorder->consumed = 0;
  // The same 48000 samples last 3 s at 16000 Hz, so the backlog is 3 * 48000 = 144000 bytes.
  EXPECT_EQ(recorder->backlog_bytes(16000), 144000u);
  poison(recorder->samples);
  EXPECT_EQ(recorder->backlog_bytes(48000), 0u);
}

TEST(Recorder, FinishingKeepsASealedOrCancelledState) {
  auto recorder = Recorder::create(1);
  EXPECT_TRUE(recorder->finish_recording(RecorderState::Cancelled));
  EXPECT_EQ(recorder->state(), RecorderState::Cancelled);
  auto sealed = Recorder::from_samples({});
  EXPECT_FALSE(sealed->finish_recording(RecorderState::Cancelled));
  EXPECT_EQ(sealed->state(), RecorderState::Sealed);
}

TEST(Recorder, InstantsAreSetOnce) {
  auto recorder = Recorder::create(1);
  const auto first = std::chrono::steady_clock::now();
  recorder->drained_at.set(first);
  recorder->drained_at.set(first + std::chrono::seconds(5));
  EXPECT_EQ(recorder->drained_at.get(), first);
}

}  // namespace
}  // namespace talvo::audio
