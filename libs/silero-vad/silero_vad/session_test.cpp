#include "silero_vad/session.h"

#include <gtest/gtest.h>

#include <cmath>

#include "silero_vad/testing/reference_fixture.h"

namespace silero_vad {
namespace {

// Our float32 network against onnxruntime on the same weights and audio. The two
// sum in different orders and differ by at most about 5e-6 on these clips; the
// bound of 1e-4 leaves room for the recurrent state to carry rounding along.
constexpr float kTolerance = 1e-4f;

class SessionReference : public ::testing::TestWithParam<const char*> {};

TEST_P(SessionReference, ProbabilitiesMatchTheReferenceRuntime) {
  const std::string dir = testing::reference_dir();
  ASSERT_FALSE(dir.empty());
  auto model = Model::load(dir + "/model.gguf");
  ASSERT_TRUE(model) << model.error().full();
  const auto audio = testing::read_f32(dir + "/" + GetParam() + ".f32");
  const auto expected = testing::read_probabilities(dir + "/" + GetParam() + ".txt");
  ASSERT_FALSE(expected.empty());

  Session session(*model);
  auto probs = session.probabilities(audio);
  ASSERT_TRUE(probs);
  ASSERT_EQ(probs->size(), expected.size());
  float worst = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs((*probs)[i] - expected[i]));
  EXPECT_LT(worst, kTolerance);
  RecordProperty("worst_difference", std::to_string(worst));

  // The same probabilities give the same segments, and a second pass starts afresh.
  const Params params{.threshold = 0.4, .min_speech_ms = 160, .min_silence_ms = 100, .speech_pad_ms = 30};
  auto segments = session.segments(audio, params);
  ASSERT_TRUE(segments);
  EXPECT_EQ(*segments, find_segments(expected, audio.size(), params, kSampleRate, kWindow));
  const bool speech = std::string(GetParam()).starts_with("speech");
  EXPECT_EQ(!segments->empty(), speech);
}

INSTANTIATE_TEST_SUITE_P(Clips, SessionReference,
                         ::testing::Values("speech", "speech_fast", "silence", "noise", "tone"));

TEST(Session, RefusesNonFiniteSamples) {
  const std::string dir = testing::reference_dir();
  ASSERT_FALSE(dir.empty());
  auto model = Model::load(dir + "/model.gguf");
  ASSERT_TRUE(model);
  Session session(*model);
  std::vector<float> audio(1000, 0.1f);
  audio[700] = std::nanf("");
  auto probs = session.probabilities(audio);
  ASSERT_FALSE(probs);
  EXPECT_EQ(probs.error().message(), "the audio holds a sample that is not a finite number");
  EXPECT_TRUE(session.probabilities(std::vector<float>{}).value().empty());
}

}  // namespace
}  // namespace silero_vad
