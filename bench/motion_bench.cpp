// Motion store step and scene frame pass under load, and the cost of an idle scene.
#include <benchmark/benchmark.h>

#include "kelp_motion/scene/scene.h"

namespace {

using namespace kelp_motion;

// Measures how long one 120 Hz tick takes, first for a bare store and then for a whole scene with
// and without motion. Each timed loop advances its own simulated clock by kFrame and sets that
// time on the store before calling step() or frame(), so results don't depend on real time. The
// two loaded cases start new springs with the timer paused once motion runs out.
constexpr double kFrame = 1.0 / 120.0;

// 10,000 running lanes: 2,500 four-lane frame tracks on long springs that keep moving.
void BM_StoreStep(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0)) / 4;
  Store store;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < tracks; ++i) {
    const auto h = store.jump4(static_cast<NodeId>(i + 1), prop::Frame, ValueKind::Point, {0, 0, 10, 10});
    ids.push_back(h.track);
  }
  auto restart = [&] {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      Transition tr = Transition::of(MotionSpec::spring(30.0f, i % 2 == 0 ? 0.3f : 0.0f));
      const float goal[4] = {500.0f + static_cast<float>(i % 7), 300, 800, 600};
      const float back[4] = {0, 0, 10, 10};
      // The whole second of store time picks the target: 0.5 truncates to 0 and gives goal, 1.5
      // truncates to 1 and gives back, the starting values.
      store.animate(ids[i], (static_cast<int>(store.time()) % 2 == 0) ? goal : back, tr);
    }
  };
  restart();
  double t = 0.0;
  for (auto _ : state) {
    t += kFrame;
    store.set_time(t);
    store.step();
    // One missing runner is enough to retarget every track, which keeps the load near its full
    // size.
    if (store.running_count() < ids.size()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(store.lane_values().data());
  }
  // Inverting the rate gives seconds per lane step: 1,000 iterations over 10,000 lanes in 0.05 s
  // yield 5e-9.
  state.counters["ns_per_lane"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A scene of 5,000 nodes (50 roots of 99 children) all dirty every frame through running offsets.
void BM_SceneFrameDirty(benchmark::State& state) {
  Scene scene;
  const int nodes = static_cast<int>(state.range(0));
  NodeId next = 1;
  for (int r = 0; r < nodes / 100; ++r) {
    SceneNodeSpec root;
    root.rect = {static_cast<float>(r) * 20, 0, 20, 1000};
    const NodeId root_id = next++;
    scene.insert(root_id, root, false, 0);
    for (int c = 0; c < 99; ++c) {
      SceneNodeSpec child;
      child.parent = root_id;
      child.rect = {0, static_cast<float>(c) * 10, 20, 10};
      scene.insert(next++, child, false, 0);
    }
  }
  double t = 0.0;
  float goal = 100.0f;
  auto kick = [&] {
    goal = -goal;
    // Ids run without gaps from 1 to next - 1, so this reaches roots and children alike.
    for (NodeId id = 1; id < next; ++id) {
      scene.spring2(id, prop::Offset, ValueKind::Point, {goal, 0.0f}, 30.0f, 0.2f);
    }
  };
  kick();
  for (auto _ : state) {
    t += kFrame;
    scene.store.set_time(t);
    const FrameOutput out = scene.frame();
    benchmark::DoNotOptimize(out.changed.data());
    // The sign flip in kick() gives the settled nodes a distance to travel again, from -100 to 100
    // or back.
    if (!out.animating) {
      state.PauseTiming();
      kick();
      state.ResumeTiming();
    }
  }
  state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrameDirty)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same scene at rest: the frame pass must not touch the nodes.
void BM_SceneFrameIdle(benchmark::State& state) {
  Scene scene;
  for (NodeId id = 1; id <= 5000; ++id) {
    SceneNodeSpec s;
    s.rect = {0, static_cast<float>(id), 10, 1};
    scene.insert(id, s, false, 0);
  }
  scene.store.set_time(kFrame);
  // This untimed frame takes up the work left by the inserts, so the loop sees only later frames.
  scene.frame();
  double t = kFrame;
  for (auto _ : state) {
    t += kFrame;
    scene.store.set_time(t);
    const FrameOutput out = scene.frame();
    benchmark::DoNotOptimize(out.changed.size());
  }
}
BENCHMARK(BM_SceneFrameIdle)->Unit(benchmark::kNanosecond);

}  // namespace
