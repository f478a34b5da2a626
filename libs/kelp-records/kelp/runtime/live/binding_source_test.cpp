#include "kelp/runtime/live/binding_source.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelp::runtime::live {
namespace {

enum class TestWriteForm { Set, AtOnce, Pulse };

bool test_write(Live<Lanes>& cell, TestWriteForm form, Lanes first, Lanes value, std::uint64_t delay_ns) {
  switch (form) {
    case TestWriteForm::Set: return cell.write(value, SetMode::Spring);
    case TestWriteForm::AtOnce: return cell.write(value, SetMode::Value);
    case TestWriteForm::Pulse: return cell.pulse(first, value, delay_ns);
  }
  return false;
}

TEST(WrittenBindingSource, EachChangeIsSampledInTheFormItWasWritten) {
  const auto cell = std::make_shared<Live<Lanes>>(Lanes{1, 0, 0, 0});
  const BindingSource source{.cell = cell, .mode = SampleMode::Written};
  SampleState state;
  const struct {
    TestWriteForm form;
    Lanes first, value;
    std::uint64_t delay_ns;
    SampleMode want_mode;
    double want_time;
  } cases[] = {
      {TestWriteForm::Set, {}, {0.5f, 0, 0, 0}, 0, SampleMode::MoveTo, 0},
      {TestWriteForm::AtOnce, {}, {0.25f, 0, 0, 0}, 0, SampleMode::Set, 0},
      {TestWriteForm::Pulse, {1, 0, 0, 0}, {0, 0, 0, 0}, 750'000'000, SampleMode::FromTo, 0.75},
      {TestWriteForm::Set, {}, {0.75f, 0, 0, 0}, 0, SampleMode::MoveTo, 0},
  };
  for (const auto& k : cases) {
    EXPECT_TRUE(test_write(*cell, k.form, k.first, k.value, k.delay_ns));
    const std::optional<LiveSample> s = sample(source, state, 1.0);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mode, k.want_mode);
    EXPECT_NEAR(s->time, k.want_time, 1e-9);
    if (k.want_mode == SampleMode::FromTo) {
      EXPECT_EQ(s->first, k.first);
      EXPECT_EQ(s->second, k.value);
    } else {
      EXPECT_EQ(s->first, k.value);
    }
    // Nothing new until the next write.
    EXPECT_FALSE(sample(source, state, 2.0).has_value());
  }
}

TEST(WrittenBindingSource, WritingTheHeldValueTheSameWayChangesNothing) {
  const auto cell = std::make_shared<Live<Lanes>>(Lanes{1, 0, 0, 0});
  EXPECT_FALSE(cell->write({1, 0, 0, 0}, SetMode::Spring));
  EXPECT_TRUE(cell->write({2, 0, 0, 0}, SetMode::Spring));
  // A pulse always shows again, even to the value the cell holds.
  EXPECT_TRUE(cell->pulse({1, 0, 0, 0}, {2, 0, 0, 0}, 1));
  EXPECT_TRUE(cell->pulse({1, 0, 0, 0}, {2, 0, 0, 0}, 1));
}

}  // namespace
}  // namespace kelp::runtime::live
