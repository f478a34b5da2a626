#include "kelp/el/el.h"
#include "kelp/runtime/interaction/runtime_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/frame_timing.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

class TelemetryOn : public RuntimeTiming {
 public:
  bool telemetry_on() override { return true; }
};

class Handles : public services::MinimalInput {
 public:
  bool interaction_step(window_state::WindowState&, InputEvent&, Tx&) override { return true; }
};

TEST(RuntimeStep, HandledPressIsLabelledFromTheRuntimeNodes) {
  Services services = minimal_services();
  services.timing = std::make_unique<TelemetryOn>();
  services.input = std::make_unique<Handles>();
  Runtime rt(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true, nullptr, 400.0f, 300.0f,
             1.0f, std::move(services));
  commit::FlatNode panel;
  panel.key_path = "app/panel";
  panel.key = "panel";
  panel.rect = {0, 0, 400, 300};
  rt.nodes.push_back(std::move(panel));

  std::vector<std::string> labels;
  InputEvent press(EventKind::press, "app/panel");
  Tx tx;
  EXPECT_TRUE(labelled_interaction_step(rt, press, tx, [&](const interaction::InteractionLabel& l, timing::Instant,
                                                         double) {
    labels.push_back(std::string(l.route.view()) + " " + std::string(l.control.view()) + " " + std::string(l.action));
  }));
  EXPECT_EQ(labels, std::vector<std::string>{"app/panel app/panel on_press"});
}

}  // namespace
}  // namespace kelp::runtime
