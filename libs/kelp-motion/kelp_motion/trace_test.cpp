/*
 * Tests the recorder alone, the text helpers alone, and a real Scene feeding a trace. The channel
 * test compares whole output strings, so key order, commas and even the space before "owner" are
 * fixed here. Its steps share one Trace, and each builds on the state the earlier ones left.
 */
#include "kelp_motion/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kelp_motion::trace {
namespace {

struct TraceTest : ::testing::Test {
  Trace trace;
};

TEST_F(TraceTest, TheFramesEventsAreNamedAsTheLineWritesThemAndTakenOnce) {
  ResolvedNode card;
  card.id = 40;
  card.rect = {12.001f, 5, 100, 20.5f};
  // Matched with the expected texts, the second value is the property (10), the fifth the node
  // (40), the sixth the token and the last the completed flag.
  const MotionEvent settled{MotionEvent::Settled, 10, 0, 0, 40, 0, 0};
  const MotionEvent replaced{MotionEvent::Done, 0, 0, 0, 40, 7, 0};
  const MotionEvent done{MotionEvent::Done, 0, 0, 0, 40, 8, 1};
  const std::vector<ResolvedNode> nodes{card};
  const std::vector<MotionEvent> events{settled, replaced, done};
  // Node 41 is missing from nodes, which gives the zero rectangle checked below; its 0.2504 s must
  // round to 250 ms.
  const std::vector<TraceEvent> started{{40, 4, 0.3f}, {41, 20, 0.2504f}};
  trace.frame_samples(nodes, events, started);
  const std::vector<TraceEvent> later{{40, 8, 0.0f}};
  trace.frame_samples({}, {}, later);  // a second pass before the line is written adds to it
  const SceneRecord record = trace.take_scene_record();
  EXPECT_EQ(record.events, (std::vector<std::string>{"settled 40:10", "completed #7 (replaced)", "completed #8"}));
  ASSERT_EQ(record.starts.size(), 3u);
  EXPECT_EQ(record.starts[0].rect, card.rect);
  EXPECT_EQ(record.starts[0].duration_ms, 300.0f);
  EXPECT_EQ(record.starts[1].rect, (std::array<float, 4>{}));  // no record of its own this frame
  EXPECT_EQ(record.starts[1].duration_ms, 250.0f);
  EXPECT_EQ(record.starts[2].bits, 8u);
  EXPECT_TRUE(trace.take_scene_record().events.empty());
}

TEST_F(TraceTest, Channels) {
  struct Step {
    std::vector<std::pair<std::string, float>> samples;
    std::vector<std::string> cleared;
    std::string want;
  };
  // Rounding turns 0.123449 into 0.1234 and 0.12345f into 0.1235. A frame with no sample, or an
  // infinite one, leaves the channel present and writes nothing. In the last step scroll returns
  // with the value it had before it was cleared: the value is written again, its declaration is
  // not.
  const Step steps[] = {
      {{{"scroll", 0.123449f}}, {}, ",\"cm\":[{\"id\":1,\"name\":\"scroll\",\"kind\":\"level\"}],\"c\":[[1,0.1234]]"},
      {{{"scroll", 0.12345f}}, {}, ",\"c\":[[1,0.1235]]"},
      {{{"scroll", 0.12345f}}, {}, ""},
      {{}, {}, ""},
      {{{"scroll", INFINITY}}, {}, ""},
      {{}, {"scroll"}, ",\"cg\":[1]"},
      {{}, {}, ""},
      {{{"scroll", 0.12345f}, {"phase", 2.0f}}, {},
       ",\"cm\":[{\"id\":2,\"name\":\"phase\",\"kind\":\"level\"}],\"c\":[[1,0.1235],[2,2]]"},
  };
  for (const Step& s : steps) {
    for (const auto& [name, v] : s.samples) trace.sample(name, "level", v);
    for (const auto& name : s.cleared) trace.clear(name);
    std::string line;
    trace.write_json(line);
    EXPECT_EQ(line, s.want);
  }
  // A new owner and a new kind each force a declaration, while the unchanged values leave out the
  // "c" group.
  trace.set_owner("scroll", 3, "pt");
  trace.sample("phase", "phase", 2.0f);
  std::string line;
  trace.write_json(line);
  EXPECT_EQ(line,
            ",\"cm\":[{\"id\":1,\"name\":\"scroll\",\"kind\":\"level\", \"owner\":3,\"unit\":\"pt\"},"
            "{\"id\":2,\"name\":\"phase\",\"kind\":\"phase\"}]");
  trace.set_owner("missing", 1, "pt");
  // The statement runs in a child process, so the fatal error does not end the test run.
  EXPECT_DEATH(trace.sample("x", "speed", 1.0f), "unknown trace channel kind");
}

TEST(TraceText, JsonStringsAndNumbers) {
  EXPECT_EQ(json_string("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\u0009e\\u0001\"");
  EXPECT_EQ(json_string("é"), "\"é\"");
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {{0.25, "0.25"}, {12.5, "12.5"}, {100, "100"}, {1000000, "1000000"}, {1e-7, "0.0000001"},
                        {NAN, "NaN"},   {INFINITY, "inf"}, {-INFINITY, "-inf"}};
  for (const Case& c : cases) EXPECT_EQ(number(c.v), c.want);
}

TEST(TraceScene, TheFramePassRecordsAnEntryWhileTheRunKeepsItsTraceAndNothingAfter) {
  Scene scene;
  auto trace = std::make_shared<Trace>();
  scene.attach_trace(trace);
  SceneNodeSpec s;
  s.rect = {0, 0, 10, 10};
  s.presence.enter.opacity = 0;
  s.presence.exit.opacity = 0;
  s.presence.enter_duration = s.presence.exit_duration = 0.2f;
  scene.insert(5, s, true, 0);
  scene.store.set_time(1.0 / 60);
  scene.frame();
  const SceneRecord record = trace->take_scene_record();
  ASSERT_EQ(record.starts.size(), 1u);
  EXPECT_EQ(record.starts[0].node, 5u);
  EXPECT_EQ(record.starts[0].bits, 20u);  // a presence motion
  EXPECT_EQ(record.starts[0].duration_ms, 200.0f);
  EXPECT_EQ(record.starts[0].rect, (std::array<float, 4>{0, 0, 10, 10}));
  // The run lets its trace go: the scene records nothing more.
  trace.reset();
  // The scene must not keep the trace alive: with the shared_ptr held here reset, traced() has to
  // turn false.
  EXPECT_FALSE(scene.traced());
  // The spec also sets an exit opacity and duration, so this removal checks that an untraced scene
  // stays silent.
  scene.remove_id(5);
  scene.store.set_time(2.0 / 60);
  scene.frame();
  EXPECT_TRUE(scene.trace_events().empty());
}

}  // namespace
}  // namespace kelp_motion::trace
