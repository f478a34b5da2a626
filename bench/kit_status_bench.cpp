// The widget kit's notifications and dialog: building one window view whose
// layers hold a toast region of three status cards (icon, description, close
// button and actions) and an open dialog with a described header and a body,
// over the derived light theme.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "kelp_kit/status/dialog.h"
#include "kelp_kit/status/status_card.h"
#include "kelp_kit/status/status_chip.h"

namespace {

using namespace kelp_kit;

// The key is moved into the lambda, so the modifier owns its text after this function returns. The
// lambda passes it on as a const value and keeps it, so applying the modifier again sets the same
// key.
Modifiers kit_status_bench_keyed(std::string key) {
  Modifiers m;
  m.emplace_back([key = std::move(key)](El el) { return std::move(el).key(key); });
  return m;
}

// The index goes into the card's key, giving card-0, card-1 and card-2, so the sibling cards stay
// distinct although their buttons repeat the keys "undo", "retry" and "close". The check icon is
// dereferenced for its drawing, so the theme must hold one.
El kit_status_bench_card(int i, const KitTheme& t) {
  std::vector<El> actions;
  actions.push_back(Button::view({.label = "Undo", .modifiers = kit_status_bench_keyed("undo"), .size = 1}, t));
  actions.push_back(Button::view({.label = "Try again", .modifiers = kit_status_bench_keyed("retry"), .size = 1}, t));
  return StatusCard::view({.icon = El::icon(t.icons.icon_check->drawing, 16).color(t.colors.success),
                           .title = "Report sent",
                           .actions = std::move(actions),
                           .key = "card-" + std::to_string(i),
                           .description = "Thanks. It helps Talvo get better.",
                           .close = kit_status_bench_keyed("close")},
                          t);
}

// Called anew for every view, since the dialog takes the elements over.
std::vector<El> kit_status_bench_body(const KitTheme& t) {
  std::vector<El> body;
  body.push_back(El::text("What you meant").key("meant"));
  body.push_back(StatusChip::view({.text = "Draft", .kind = StatusChipKind::Accent}, t));
  body.push_back(Button::view({.label = "Send report", .modifiers = kit_status_bench_keyed("send"),
                               .kind = ButtonKind::Primary},
                              t));
  return body;
}

// The toast region enters the layers first, and Dialog::view then receives the same vector to put
// its own layers in. That order becomes the order of the children, after the main column.
El kit_status_bench_view(const KitTheme& t) {
  std::vector<El> layers;
  std::vector<El> cards;
  for (int i = 0; i < 3; ++i) cards.push_back(kit_status_bench_card(i, t));
  layers.push_back(StatusCard::region(std::move(cards)));
  Dialog::view({.key = "report",
                .title = "Report a problem",
                .body = kit_status_bench_body(t),
                .description = "Tell us what went wrong.",
                .close = [](El el) { return std::move(el).label("Close the report"); },
                .max_width = 560,
                .open = true,
                .content_height = true},
               t, layers);
  // The main column is the first child and the layers follow it as its siblings, not inside it.
  return El::group()
      .width_percent(1)
      .height_percent(1)
      .child(El::column().key("main").child(El::text("Transcripts")))
      .children(std::move(layers));
}

// The theme is derived before the loop and stays out of the timing, while the cards, the body and
// the dialog are built and destroyed in every pass.
void BM_KitStatusView(benchmark::State& state) {
  const KitTheme theme = KitTheme::derive({.background = {1, 0.9822506f, 0.9473066f, 1},
                                           .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                                           .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}},
                                          focus_ring::Accent{});
  std::size_t layers = 0;
  for (auto _ : state) {
    El view = kit_status_bench_view(theme);
    layers = view.children().size();
    benchmark::DoNotOptimize(view);
  }
  // Counts the main column as well as the layers, so it is one more than the size of the layers
  // vector. It holds the last pass's value, and every pass builds the same view.
  state.counters["children"] = static_cast<double>(layers);
}
BENCHMARK(BM_KitStatusView);

}  // namespace
