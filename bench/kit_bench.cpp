// The widget kit: building one view that holds every kit control in every
// state (all button and icon button kinds, checkboxes and switches on and
// off in each look, progress bars, the spinner and the radar loader, key hints, a radio group),
// over the derived light theme.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/checkbox.h"
#include "kelp_kit/controls/icon_button.h"
#include "kelp_kit/controls/key_hint.h"
#include "kelp_kit/controls/progress.h"
#include "kelp_kit/controls/radio_group.h"
#include "kelp_kit/controls/toggle_switch.h"

namespace {

using namespace kelp_kit;

// kit_bench_view loops over these states and also hands the whole array to the radio group as
// item_states, so the group's option labels follow the same order and number. A state added here
// needs a label added there.
constexpr std::array<ControlState, 5> kStates{ControlState::Normal, ControlState::Hover, ControlState::Pressed,
                                              ControlState::Focus, ControlState::Disabled};

// Builds a fresh one-entry list on each call, so a control can take its modifiers by value and own
// them.
Modifiers kit_bench_modifiers() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).key("control"); });
  return m;
}

void add_buttons(std::vector<El>& out, const KitTheme& t, ControlState s) {
  // The kind is cast from the loop counter, so the bound is tied by hand to ButtonKind: an
  // enumerator past 9 is not measured until the bound grows. Even kinds are built selected, which
  // gives five selected and five unselected buttons for each state.
  for (int k = 0; k <= 9; ++k) {
    out.push_back(Button::view({.label = "Save changes",
                                .modifiers = kit_bench_modifiers(),
                                .tooltip = "Save the draft",
                                .shortcut = "mod+s",
                                .icon = t.icons.icon_check,
                                .selected = k % 2 == 0,
                                .state = s,
                                .kind = static_cast<ButtonKind>(k)},
                               t));
  }
  // The same cast with five kinds, where just the last one, 4, is built selected.
  for (int k = 0; k <= 4; ++k) {
    out.push_back(IconButton::view({.modifiers = kit_bench_modifiers(),
                                    .label = "Close",
                                    .icon = t.icons.icon_close,
                                    .selected = k == 4,
                                    .kind = static_cast<IconButtonKind>(k),
                                    .state = s},
                                   t));
  }
}

void add_toggles(std::vector<El>& out, const KitTheme& t, ControlState s) {
  // Each pass adds one checkbox and three switches (plain, compact, mono), so one state adds eight
  // toggles.
  for (const bool on : {false, true}) {
    out.push_back(Checkbox::view(
        {.modifiers = kit_bench_modifiers(), .label = "Send the recording", .description = "Helps us", .checked = on,
         .state = s},
        t));
    out.push_back(Switch::view({.modifiers = kit_bench_modifiers(), .label = "Sounds", .on = on, .state = s}, t));
    out.push_back(Switch::view({.label = "Sounds", .on = on, .compact = true, .state = s}, t));
    out.push_back(Switch::view({.label = "Sounds", .on = on, .mono = true, .state = s}, t));
  }
}

El kit_bench_view(const KitTheme& t) {
  std::vector<El> controls;
  controls.reserve(120);
  for (const ControlState s : kStates) {
    add_buttons(controls, t, s);
    add_toggles(controls, t, s);
  }
  // The first bar is given a value and shows it; the second leaves the value out, so both forms
  // are built.
  controls.push_back(ProgressBar::view({.label = "Uploading", .value = 0.42f, .show_value = true}, t));
  controls.push_back(ProgressBar::view({.label = "Waiting"}, t));
  controls.push_back(Spinner::view({.size = 16}, t));
  controls.push_back(RadarLoader::view({.size = 32}, t));
  controls.push_back(hint_text({.keys = {"Ctrl", "k"}}, t));
  controls.push_back(hint_text({.keys = {"Esc"}, .plain = true}, t));
  // Five options meet five item states by position: option 1, the selected one, is "Hover" and
  // gets ControlState::Hover.
  controls.push_back(RadioGroup::view(
      {.selected = 1,
       .options = {"Normal", "Hover", "Pressed", "Focus", "Disabled"},
       .item_states = {kStates.begin(), kStates.end()},
       .width = radio_width::Fixed{400},
       .on_select = [](std::size_t i) -> ElementModifier {
         // The index is captured by value because the returned modifier outlives this call.
         // Choosing index 2 labels the element "option 2".
         return [i](El el) { return std::move(el).label("option " + std::to_string(i)); };
       }},
      t));
  // Moving the vector hands its elements over, so the benchmark does not also time a copy of every
  // control.
  return El::column().children(std::move(controls));
}

void BM_KitGalleryView(benchmark::State& state) {
  // Derived once before the loop, so the figure covers building the view and not deriving the
  // theme.
  const KitTheme theme = KitTheme::derive({.background = {1, 0.9822506f, 0.9473066f, 1},
                                           .text = {0.01599629f, 0.01298303f, 0.009721218f, 1},
                                           .accent = {0.1022417f, 0.04817182f, 0.5775805f, 1}},
                                          focus_ring::Accent{});
  // Lives outside the loop because each view is destroyed at the end of its pass. That destruction
  // is part of the measured time.
  std::size_t controls = 0;
  for (auto _ : state) {
    El view = kit_bench_view(theme);
    controls = view.children().size();
    benchmark::DoNotOptimize(view);
  }
  // The view is handed 5 x (10 + 5 + 8) controls from the state loop and 7 single ones, 122 in
  // all. A change in this counter means the timings before and after it no longer compare.
  state.counters["controls"] = static_cast<double>(controls);
}
BENCHMARK(BM_KitGalleryView);

}  // namespace
