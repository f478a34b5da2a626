// The widget kit's menus and fields: building one view that holds a menu
// button with its menu of twenty items open (icons, descriptions, shortcuts,
// badges, check marks, a highlighted and a disabled item), a combobox in the
// field look and a text box with a leading icon and a Clear button, over the
// derived light theme, with the menu's layers placed after the view.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp_kit/menus/combobox.h"
#include "kelp_kit/menus/menu_button.h"
#include "kelp_kit/text_box/text_box.h"

namespace {

using namespace kelp_kit;

constexpr std::size_t kMenuItems = 20;

Modifiers kit_menus_bench_press() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).label("chosen"); });
  return m;
}

MenuItem kit_menus_bench_item(std::size_t i, const KitTheme& t) {
  const std::string n = std::to_string(i);
  return {.label = "Microphone " + n,
          .modifiers = kit_menus_bench_press(),
          .shortcut = i % 4 == 0 ? std::optional<std::string>("Ctrl+" + n) : std::nullopt,
          .badge = i % 5 == 0 ? std::optional<std::string>("USB") : std::nullopt,
          .description = i % 3 == 0 ? std::optional<std::string>("Input device " + n) : std::nullopt,
          .icon = i % 2 == 0 ? t.icons.icon_check : nullptr,
          .checked = i == 3,
          .state = i == 1 ? ControlState::Hover : (i == 7 ? ControlState::Disabled : ControlState::Normal)};
}

El kit_menus_bench_view(const KitTheme& t, Layers& layers) {
  Menu menu{.trigger = Combobox::view(
                {.key = "mic", .placeholder = "Choose a microphone", .selected = "Microphone 3", .width = 300,
                 .open = true, .field = true},
                t),
            .key = "mic",
            .gap = 6,
            .min_width = 300,
            .open = true,
            .placement = Placement::BelowEnd};
  for (std::size_t i = 0; i < kMenuItems; ++i) {
    if (i == 10) menu.entries.emplace_back(menu_entry::Separator{});
    menu = Menu::push_item(std::move(menu), kit_menus_bench_item(i, t));
  }
  El trigger = MenuButton::view(std::move(menu), t, layers);
  El field = TextBox::view({.edit = EditState::from_text("kelp"),
                            .placeholder = "Search transcripts",
                            .modifiers = kit_menus_bench_press(),
                            .leading_icon = t.icons.icon_search,
                            .clearable = true},
                           t);
  return El::column().child(std::move(trigger)).child(std::move(field));
}

void BM_KitMenusView(benchmark::State& state) {
  const KitTheme theme = KitTheme::derive({.background = {1, 0.9822506f, 0.9473066f, 1},
                                           .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                                           .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}},
                                          focus_ring::Accent{});
  std::size_t layer_count = 0;
  for (auto _ : state) {
    Layers layers;
    El view = kit_menus_bench_view(theme, layers);
    layer_count = layers.size();
    El root = El::group().key("kit-root").child(std::move(view)).children(std::move(layers));
    benchmark::DoNotOptimize(root);
  }
  state.counters["layers"] = static_cast<double>(layer_count);
}
BENCHMARK(BM_KitMenusView);

}  // namespace
