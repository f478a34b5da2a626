/*
 * Runs input events through the labelled interaction step and checks the route, control and action
 * each label carries. The first test calls the step directly with a stub input service, so only
 * the labelling is under test. The others replace just the timing service with one that records
 * labels, then queue pointer or wheel input and let a frame dispatch it. Each test runs a frame
 * before any input, since labels are resolved against the nodes that frame produces.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/interaction/runtime_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/frame_timing.h"
#include "kelp/runtime/timing/interaction_sink.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

// Without this the step would dispatch at once and make no label.
class TelemetryOn : public RuntimeTiming {
 public:
  bool telemetry_on() override { return true; }
};

// Claims every event as handled, because an unhandled one is not passed on to the begin callback.
class Handles : public services::MinimalInput {
 public:
  bool interaction_step(window_state::WindowState&, InputEvent&, Tx&) override { return true; }
};

// The press lands on a keyed panel of a window's real frame: it is labelled with the
// panel's key path as its route and as the control it acts on.
TEST(RuntimeStep, HandledPressIsLabelledFromTheRuntimeNodes) {
  // The services are swapped before they are moved into the runtime, which owns them from then on.
  Services services = paint::window_services();
  services.timing = std::make_unique<TelemetryOn>();
  services.input = std::make_unique<Handles>();
  Runtime rt(WindowDescription{}, [](el::StateRef) { return el::El().key("panel").size(400, 300); }, app_state(0), true,
             std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f,
             300.0f, 1.0f, std::move(services));
  rt.frame(0.016, 0.016);
  // `key` is an optional string, so the search value is wrapped in an optional too. The whole node
  // is needed because the event must carry its full key path, not the bare key.
  const auto panel = std::ranges::find(rt.nodes, std::optional<std::string>("panel"), &commit::FlatNode::key);
  ASSERT_NE(panel, rt.nodes.end());

  std::vector<std::string> labels;
  InputEvent press(EventKind::press, panel->key_path);
  Tx tx;
  EXPECT_TRUE(labelled_interaction_step(rt, press, tx, [&](const interaction::InteractionLabel& l, timing::Instant,
                                                         double) {
    // The label is only lent for the call, so its views are copied into an owned string.
    labels.push_back(std::string(l.route.view()) + " " + std::string(l.control.view()) + " " + std::string(l.action));
  }));
  EXPECT_EQ(labels, std::vector<std::string>{panel->key_path + " " + panel->key_path + " on_press"});
}

// The window's own timing with telemetry on, writing down the label of every
// interaction a handler handled as "route control action".
class LabelSink : public RuntimeTiming, public timing::InteractionSink {
 public:
  // The sink is moved into the runtime, out of the test's reach, so it writes to a vector the test
  // owns. That vector has to be declared before the runtime in order to outlive it.
  explicit LabelSink(std::vector<std::string>& out) : out_(out) {}
  bool telemetry_on() override { return true; }
  void begin_interaction(Runtime&, const interaction::InteractionLabel& l, timing::Instant, double) override {
    out_.push_back(std::string(l.route.view()) + " " + std::string(l.control.view()) + " " + std::string(l.action));
  }

 private:
  std::vector<std::string>& out_;
};

struct NoState {};

// A 320 x 200 window (its frame keyed "kelp-frame" around "app"); "confirm"
// (200 x 100, a small dialog) holds the button "ok" at (40, 60) to (120, 90).
el::El confirm_view(bool modal) {
  el::El dialog = el::El::column().key("confirm").size(200, 100).padding_left(40).padding_top(60).child(
      el::El().key("ok").size(80, 30).on_press([](NoState&, el::Tx& tx) { tx.request_commit(); }));
  // A dismiss handler is the only difference between the two variants, so the modal part of the
  // label can come from nothing else.
  if (modal) dialog = std::move(dialog).on_dismiss(el::DismissFlag::Off, [](NoState&, el::Tx&) {});
  return el::El::column().key("app").size(320, 200).child(std::move(dialog));
}

TEST(RuntimeStep, APressInAnOpenModalNamesTheModalLayer) {
  struct Case {
    bool modal;
    std::string label;
  };
  // The open modal changes the route alone: "+modal:confirm" is added to it, while the control
  // reads the same in both cases.
  const std::vector<Case> cases = {
      {.modal = false, .label = "kelp-frame/app kelp-frame/app/confirm/ok on_press"},
      {.modal = true, .label = "kelp-frame/app+modal:confirm kelp-frame/app/confirm/ok on_press"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    Services services = paint::window_services();
    services.timing = std::make_unique<LabelSink>(labels);
    // A plain copy for the view lambda, which the runtime keeps and calls again on later frames.
    const bool modal = c.modal;
    Runtime rt(WindowDescription{}, [modal](el::StateRef) { return confirm_view(modal); }, app_state(NoState{}),
               false, std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
               320.0f, 200.0f, 1.0f, std::move(services));
    rt.frame(0.0, 0.0);
    rt.frame(1.0 / 60, 1.0 / 60);
    // (80, 75) is the centre of the button: 40 + 80 / 2 across and 60 + 30 / 2 down.
    pointer::motion(rt, true, 80, 75);
    pointer::button(rt, 80, 75);
    pointer::button_release(rt, 80, 75);
    // The labels are read only after this frame has run with the queued pointer input.
    rt.frame(1.0 / 60, 1.0 / 60);
    // Looks for the label among all those recorded, since the pointer sequence may produce others
    // as well.
    EXPECT_TRUE(std::ranges::find(labels, c.label) != labels.end()) << c.label << " among " << ::testing::PrintToString(labels);
  }
}

// A wheel names the element of its chain that takes it: the row, inside the list.
TEST(RuntimeStep, AWheelIsLabelledByTheElementThatTakesIt) {
  std::vector<std::string> labels;
  Services services = paint::window_services();
  services.timing = std::make_unique<LabelSink>(labels);
  const auto view = [](el::StateRef) {
    return el::El::column().key("app").size(320, 200).child(
        el::El::column().key("list").size(320, 200).child(
            el::El().key("row").size(100, 50).on_press([](NoState&, el::Tx&) {})));
  };
  Runtime rt(WindowDescription{}, view, app_state(NoState{}), false,
             std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f,
             200.0f, 1.0f, std::move(services));
  rt.frame(0.0, 0.0);
  const auto row = std::ranges::find(rt.nodes, std::optional<std::string>("row"), &commit::FlatNode::key);
  ASSERT_NE(row, rt.nodes.end());
  // No builder takes wheel handlers; the row's committed table gets one.
  row->handlers.make_mut().gestures.get_or_create().on_wheel =
      el::SharedFn<bool(el::HS, const el::WheelEvent&, el::Tx&)>(
          [](const el::HandlerStates&, const el::WheelEvent&, el::Tx&) { return true; });
  // The point (20, 20) falls inside the 100 x 50 row, which itself lies in the list, so both are
  // candidates for the wheel.
  gesture::queue_wheel(rt, {.dy = 10, .x = 20, .y = 20, .precise = true});
  rt.frame(1.0 / 60, 1.0 / 60);
  // The row is the control and its parent list the route. Comparing the whole vector also checks
  // that one wheel event gives exactly one label.
  EXPECT_EQ(labels, std::vector<std::string>{"kelp-frame/app/list kelp-frame/app/list/row on_wheel"});
}

}  // namespace
}  // namespace kelp::runtime
