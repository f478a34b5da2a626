// A headless run reports its window's interactions to a collector on the
// loopback, as a windowed run does, only when KELP_PERF=1 asks: a scripted
// press reaches the collector as a "ui.interaction" span routed by the panel it
// lands on; each scripted step is rolled up on its own; a collector named
// without KELP_PERF hears nothing from a tooling run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/testing/loopback_collector.h"

namespace kelp::tooling::headless {
namespace {

struct Pressed {
  int presses = 0;
};

app::AppSpec press_spec() {
  return {.title = "Press",
          .view =
              [](el::StateRef) {
                return el::El::group().key("panel").size(80, 40).child(
                    el::El().key("go").size(40, 20).background({0, 0, 1, 1}).interaction_flag(true).on_press(
                        [](Pressed& p, runtime::Tx&) { ++p.presses; }));
              },
          .initial_state = [] { return runtime::app_state(Pressed{}); },
          .geometry = {.width = 80, .height = 40}};
}

std::vector<fixtures::LoopbackCollector::Request> run_with(const std::optional<std::string>& kelp_perf,
                                                          const std::string& script = R"([{"t":0.1,"key":"go"}])") {
  fixtures::LoopbackCollector collector;
  const base::testing::ScopedEnv perf("KELP_PERF", kelp_perf);
  const base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", collector.endpoint());
  interaction::exporter::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();
  const base::testing::TempDir dir("kelp-headless-telemetry");
  std::ofstream(dir.path() / "press.json") << script;
  ToolingArgs options;
  options.script = (dir.path() / "press.json").string();
  options.snap = (dir.path() / "snap.png").string();
  options.scale = 1;
  ::testing::internal::CaptureStderr();
  run(press_spec(), options, false);
  ::testing::internal::GetCapturedStderr();
  std::vector<fixtures::LoopbackCollector::Request> heard = collector.requests();
  interaction::exporter::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();
  return heard;
}

// The slow threshold is read once per process, at the first interaction: the
// run is a program started afresh, whose first read sees it, whatever tests
// ran before in this one.
TEST(HeadlessTelemetryDeathTest, AScriptedPressReachesTheCollectorWhenKelpPerfAsks) {
  EXPECT_EXIT(
      {
        // Every interaction is reported, however fast.
        ::setenv("KELP_PERF_SLOW_MS", "0.001", 1);
        const auto heard = run_with("1");
        std::string bodies;
        for (const auto& r : heard) bodies += r.body;
        const bool posted = !heard.empty() && heard.front().head.starts_with("POST /v1/traces HTTP/1.1\r\n");
        // The press is routed by the keyed panel it lands on.
        const bool reported = bodies.find("\"name\":\"ui.interaction\"") != std::string::npos &&
                              bodies.find("\"kelp.action\",\"value\":{\"stringValue\":\"on_press\"}") != std::string::npos &&
                              bodies.find("\"kelp.route\",\"value\":{\"stringValue\":\"kelp-frame/panel\"}") != std::string::npos;
        if (!posted || !reported) {
          std::fprintf(stderr, "heard %zu requests: %s\n", heard.size(), bodies.c_str());
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The "kelp.count" of every "ui.rollup" span the collector heard, in order.
std::vector<std::string> rollup_counts(const std::vector<fixtures::LoopbackCollector::Request>& heard) {
  std::vector<std::string> counts;
  const auto member = [](const json::Value& v, const char* name) -> const json::Value* {
    const json::Value::Object* o = v.as_object();
    if (o == nullptr) return nullptr;
    const auto at = o->find(name);
    return at == o->end() ? nullptr : &at->second;
  };
  const auto each = [&](const json::Value* list, const auto& visit) {
    if (list != nullptr && list->as_array() != nullptr)
      for (const json::Value& v : *list->as_array()) visit(v);
  };
  for (const auto& r : heard) {
    const auto body = json::read_document(r.body, [](json::Reader& reader) { return json::Value::from_json(reader); });
    if (!body) continue;
    each(member(*body, "resourceSpans"), [&](const json::Value& resource) {
      each(member(resource, "scopeSpans"), [&](const json::Value& scope) {
        each(member(scope, "spans"), [&](const json::Value& span) {
          const json::Value* name = member(span, "name");
          if (name == nullptr || name->as_string() == nullptr || *name->as_string() != "ui.rollup") return;
          each(member(span, "attributes"), [&](const json::Value& a) {
            const json::Value* key = member(a, "key");
            if (key == nullptr || key->as_string() == nullptr || *key->as_string() != "kelp.count") return;
            const json::Value* value = member(a, "value");
            const json::Value* n = value != nullptr ? member(*value, "intValue") : nullptr;
            counts.push_back(n != nullptr && n->as_string() != nullptr ? *n->as_string() : "?");
          });
        });
      });
    });
  }
  return counts;
}

// Each scripted step is measured apart: the press of the first step is rolled
// up and sent before the second step runs, so the collector hears one rollup
// per press, each counting one, rather than one rollup of both at the end.
TEST(HeadlessTelemetry, EachScriptedStepsInteractionIsRolledUpOnItsOwn) {
  const auto heard = run_with("1", R"([{"t":0.1,"key":"go"},{"t":0.5,"key":"go"}])");
  EXPECT_EQ(rollup_counts(heard), (std::vector<std::string>{"1", "1"}));
}

TEST(HeadlessTelemetry, ACollectorAloneHearsNothingFromAToolingRun) {
  EXPECT_TRUE(run_with(std::nullopt).empty());
}

}  // namespace
}  // namespace kelp::tooling::headless
