#pragma once
// A window runtime of 320 × 200 points at scale 1 that commits through the driver and
// paints through the runtime's own paint pass, on virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint::testing {

struct NoState {};

struct Window {
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::commit_driver::Driver& driver = dynamic_cast<runtime::commit_driver::Driver&>(*services.commit);
  runtime::Runtime rt;

  explicit Window(runtime::RootView view)
      : rt({}, std::move(view), runtime::app_state(NoState{}), false,
           std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320, 200, 1.0f,
           std::move(services)) {}

  const commit::FlatNode& node(std::string_view key) const {
    const auto n = std::ranges::find_if(rt.nodes, [&](const commit::FlatNode& f) { return f.key == key; });
    if (n == rt.nodes.end()) base::fatal("no such node");
    return *n;
  }
  std::uint32_t index(std::string_view key) const { return static_cast<std::uint32_t>(&node(key) - rt.nodes.data()); }
  // The vertical offset of the scroll container `key`.
  double offset(std::string_view key) const { return driver.state.scroll_states.at(node(key).id).y.offset; }
  // Asks for a commit at the next frame's tick (the view reads test globals that
  // the test has just changed).
  void commit_next_frame() {
    commit_due = true;
    rt.tick = [this](el::StateRef, runtime::Tx& tx, double) {
      if (std::exchange(commit_due, false)) tx.request_commit();
      return false;
    };
  }
  bool commit_due = false;
  // One frame of `seconds`, all of it stepped before input (as a window's frame that
  // catches up takes the time beyond its paint's step); every frame paints.
  void frame(double seconds) {
    const std::uint64_t before = road.builds();
    rt.frame(seconds, 0.0);
    EXPECT_GT(road.builds(), before);
  }
  std::vector<draw::Instance> of_kind(draw::InstanceKind kind) const {
    std::vector<draw::Instance> out;
    std::ranges::copy_if(road.tables().list.instances, std::back_inserter(out),
                         [&](const draw::Instance& in) { return draw::kind_of(in) == static_cast<int>(kind); });
    return out;
  }
};

}  // namespace kelp::runtime::paint::testing
