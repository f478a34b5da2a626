// Keyboard dispatch on a painted window of 10,000 nodes: one key that passes
// every stage (the worst case of a key nobody takes), one Tab step over the
// whole Tab order, one arrow step in a long list, and the modal mask grown to
// its fixed point when many nodes join it through owner keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/upkeep.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::commit::FlatNode;

struct App {};

constexpr int kNodes = 10'000;

std::unique_ptr<kelp::runtime::Runtime> window() {
  return std::make_unique<kelp::runtime::Runtime>(kelp::runtime::WindowDescription{},
                                                  [](kelp::el::StateRef) { return kelp::el::El(); },
                                                  kelp::runtime::app_state(App{}), true, nullptr, 800.0f, 600.0f, 1.0f);
}

FlatNode node(kelp::runtime::Runtime& rt, std::optional<std::uint32_t> parent, std::string key) {
  FlatNode n;
  n.parent = parent;
  n.key_path = parent ? rt.nodes[*parent].key_path + "/" + key : key;
  n.key = std::move(key);
  n.id = rt.nodes.size() + 1;
  const float top = 20.0f * static_cast<float>(rt.nodes.size() % 100);
  n.rect = {0.0f, top, 100.0f, top + 20.0f};
  return n;
}

// A page of 100 panels, each holding a label and 98 buttons; the last panel
// is a listbox of items.
std::unique_ptr<kelp::runtime::Runtime> button_window() {
  auto rt = window();
  rt->nodes.reserve(kNodes);
  rt->nodes.push_back(node(*rt, std::nullopt, "root"));
  for (int p = 0; rt->nodes.size() < kNodes; ++p) {
    FlatNode panel = node(*rt, 0, "panel" + std::to_string(p));
    const bool list = rt->nodes.size() + 100 >= kNodes;
    if (list) {
      panel.interaction.make_mut().composite = 1;
      panel.role = "listbox";
    }
    const auto at = static_cast<std::uint32_t>(rt->nodes.size());
    rt->nodes.push_back(std::move(panel));
    rt->nodes.push_back(node(*rt, at, "label"));
    for (int b = 0; b < 98 && rt->nodes.size() < kNodes; ++b) {
      FlatNode button = node(*rt, at, "b" + std::to_string(b));
      button.interaction.make_mut().focusable = 1;
      rt->nodes.push_back(std::move(button));
    }
  }
  for (const FlatNode& n : rt->nodes) rt->motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  kelp::keys::before_paint(*rt);  // the exit-mask cache a painted window has
  return rt;
}

void BM_KeyNobodyTakes(benchmark::State& state) {
  auto rt = button_window();
  rt->focused_key = rt->nodes[kNodes / 2].key_path;
  const kelp::el::KeyEvent key{.key = kelp::el::FunctionKey{5}};
  for (auto _ : state) {
    kelp::el::Tx tx;
    benchmark::DoNotOptimize(kelp::focus::dispatch_key(*rt, key, false, tx));
  }
}
BENCHMARK(BM_KeyNobodyTakes);

void BM_TabStep(benchmark::State& state) {
  auto rt = button_window();
  rt->focused_key = rt->nodes[kNodes / 2].key_path;
  const kelp::el::KeyEvent tab{.key = kelp::el::NamedKey::Tab};
  for (auto _ : state) {
    kelp::el::Tx tx;
    benchmark::DoNotOptimize(kelp::focus::dispatch_key(*rt, tab, false, tx));
  }
}
BENCHMARK(BM_TabStep);

void BM_ArrowInList(benchmark::State& state) {
  auto rt = button_window();
  rt->focused_key = rt->nodes[kNodes - 50].key_path;
  rt->key_state.focus.focus_visible = true;
  const kelp::el::KeyEvent down{.key = kelp::el::NamedKey::Down};
  for (auto _ : state) {
    kelp::el::Tx tx;
    benchmark::DoNotOptimize(kelp::focus::dispatch_key(*rt, down, false, tx));
  }
}
BENCHMARK(BM_ArrowInList);

// A dialog in the middle of the tree; every tenth node before it, up to the
// argument's count, is a popup owned by the next one, the last by the dialog:
// each pass lets one more popup in, so the mask needs that many passes.
void BM_ModalMaskFixedPoint(benchmark::State& state) {
  auto rt = window();
  rt->nodes.reserve(kNodes);
  rt->nodes.push_back(node(*rt, std::nullopt, "root"));
  const int popups = static_cast<int>(state.range(0));
  for (int i = 1; i < kNodes / 2; ++i) {
    FlatNode n = node(*rt, 0, "n" + std::to_string(i));
    if (i % 10 == 0 && i / 10 <= popups) {
      const bool last = i / 10 == popups;  // the end of the chain names the dialog
      kelp::el::visual_mut(n.visual).anchor.key = "n" + std::to_string(last ? kNodes / 2 : i + 10);
    }
    rt->nodes.push_back(std::move(n));
  }
  FlatNode dialog = node(*rt, 0, "n" + std::to_string(kNodes / 2));
  dialog.handlers.make_mut().on_dismiss =
      kelp::el::DismissHandler{.fn = kelp::el::TxHandler([](const kelp::el::HandlerStates&, kelp::el::Tx&) {})};
  rt->nodes.push_back(std::move(dialog));
  while (rt->nodes.size() < kNodes) rt->nodes.push_back(node(*rt, kNodes / 2, "d" + std::to_string(rt->nodes.size())));
  for (const FlatNode& n : rt->nodes) rt->motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  kelp::keys::before_paint(*rt);
  for (auto _ : state) {
    kelp::focus::refresh_modal_mask(*rt);
    benchmark::DoNotOptimize(rt->input.modal);
  }
}
BENCHMARK(BM_ModalMaskFixedPoint)->Arg(10)->Arg(100);

}  // namespace
