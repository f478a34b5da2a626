#include "kelp_motion/trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp_motion::trace {
namespace {

ResolvedNode node(NodeId id, std::array<float, 4> rect, std::optional<NodeId> parent = std::nullopt) {
  ResolvedNode r;
  r.id = id;
  r.parent = parent;
  r.rect = rect;
  r.opacity = 1.0f;
  r.flags = 1;
  return r;
}

struct TraceTest : ::testing::Test {
  std::vector<std::string> lines;
  Trace trace{[this](std::string_view l) {
                lines.emplace_back(l);
                return true;
              },
              60.0, 2.0f, "box", "main"};
  std::string frame(double t, std::vector<ResolvedNode> nodes = {}, std::vector<NodeId> removed = {},
                    std::vector<MotionEvent> events = {}, std::vector<TraceEvent> started = {}) {
    trace.frame_samples(t, nodes, removed, events, started);
    return lines.back();
  }
};

TEST_F(TraceTest, FrameLinesAreByteExact) {
  auto a = node(40, {12.001f, 5, 100, 20.5f});
  a.radii = {4.25f, 0, 0, 0};
  a.opacity = 0.12345f;
  auto b = node(41, {1, 2, 3, 4}, 40);
  b.mask = {2, 0, 0, 0.5f};
  trace.set_name(40, "card");
  trace.set_names(41, std::pair{std::string("row\t1"), std::string("list\n")});
  const MotionEvent settled{MotionEvent::Settled, 10, 0, 0, 40, 0, 0};
  const MotionEvent replaced{MotionEvent::Done, 0, 0, 0, 40, 7, 0};
  const MotionEvent done{MotionEvent::Done, 0, 0, 0, 40, 8, 1};
  trace.note("hello \"x\"");
  EXPECT_EQ(frame(1.0, {a, b}, {}, {settled, replaced, done}, {{41, 20, 0.3f}}),
            "{\"t\":1000,\"n\":1,\"sc\":2,\"ev\":[\"settled 40:10\",\"completed #7 (replaced)\",\"completed #8\","
            "\"hello \\\"x\\\"\"],\"ai\":[[1,1,2,3,4,20,300]],"
            "\"m\":[{\"id\":0,\"cls\":\"box\",\"nm\":\"card\",\"host\":\"main\"},"
            "{\"id\":1,\"cls\":\"row\\u00091\",\"nm\":\"41\",\"host\":\"list\\n\",\"pv\":0}],"
            "\"e\":[[0,12,5,100,20.5,0.123,4.25,1],[1,1,2,3,4,1,0,1,3,2,1,3.5]]}");
  // Nothing changed after rounding: only the time keys remain; 33.4 ms at 60 Hz is two frames.
  a.rect[0] = 12.004f;
  EXPECT_EQ(frame(1.0334, {a, b}), "{\"t\":1033.4,\"n\":2,\"sc\":2}");
  EXPECT_EQ(frame(1.0414, {}), "{\"t\":1041.4,\"n\":1,\"sc\":2}");
  // Gone nodes come back in full.
  EXPECT_EQ(frame(1.05, {}, {41}), "{\"t\":1050,\"n\":1,\"sc\":2,\"g\":[1]}");
  EXPECT_EQ(frame(1.06, {b}), "{\"t\":1060,\"n\":1,\"sc\":2,\"e\":[[1,1,2,3,4,1,0,1,3,2,1,3.5]]}");
  // A changed identity is declared again.
  trace.set_names(41, std::nullopt);
  b.rect[0] = 9;
  EXPECT_EQ(frame(1.07, {b}),
            "{\"t\":1070,\"n\":1,\"sc\":2,\"m\":[{\"id\":1,\"cls\":\"box\",\"nm\":\"41\",\"host\":\"main\",\"pv\":0}],"
            "\"e\":[[1,9,2,3,4,1,0,1,11,2,1,3.5]]}");
}

TEST_F(TraceTest, Channels) {
  struct Step {
    std::vector<std::pair<std::string, float>> samples;
    std::vector<std::string> cleared;
    std::string want;
  };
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
  trace.set_owner("scroll", 3, "pt");
  trace.sample("phase", "phase", 2.0f);
  std::string line;
  trace.write_json(line);
  EXPECT_EQ(line,
            ",\"cm\":[{\"id\":1,\"name\":\"scroll\",\"kind\":\"level\", \"owner\":3,\"unit\":\"pt\"},"
            "{\"id\":2,\"name\":\"phase\",\"kind\":\"phase\"}]");
  trace.set_owner("missing", 1, "pt");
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

TEST(TraceScene, FramePassWritesStartsAndRemovals) {
  std::vector<std::string> lines;
  Scene scene;
  scene.attach_trace(std::make_unique<Trace>([&](std::string_view l) {
    lines.emplace_back(l);
    return false;  // a failing sink drops lines without stopping the trace
  }));
  SceneNodeSpec s;
  s.rect = {0, 0, 10, 10};
  s.presence.enter.opacity = 0;
  s.presence.exit.opacity = 0;
  s.presence.enter_duration = s.presence.exit_duration = 0.2f;
  scene.insert(5, s, true, 0);
  scene.trace_label(5, "dot");
  scene.store.set_time(1.0 / 60);
  scene.frame();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"ai\":[[0,0,0,10,10,20,200]]"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"nm\":\"dot\""), std::string::npos) << lines[0];
  scene.remove_id(5);
  scene.store.set_time(2.0 / 60);
  scene.frame();
  EXPECT_NE(lines[1].find("\"g\":[0]"), std::string::npos) << lines[1];
  EXPECT_TRUE(scene.trace_events().empty());
}

}  // namespace
}  // namespace kelp_motion::trace
