/*
 * Constructs a window's runtime and silences its subscriptions when it goes. Construction first
 * fills the window state and the members, then sets up what needs them: motion scale, clocks,
 * serial, field hooks and scroll states. No frame runs here.
 */
#include "kelp/runtime/runtime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/el/el.h"
#include "kelp/fields/install.h"
#include "kelp/recorder/recorder.h"
#include "kelp/runtime/accent.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/media_clock.h"
#include "kelp/runtime/tooling/spelling.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {

namespace {

// Starts at 1, so a constructed runtime's serial differs from the field's default of 0. Being
// atomic, it gives distinct numbers even to runtimes built at the same time.
std::atomic<std::uint64_t> next_serial{1};

// Its waker does nothing, so wake_handle is usable before a host supplies a real one.
std::shared_ptr<live::WakeHandle> idle_handle() {
  return std::make_shared<live::WakeHandle>([] {});
}

}  // namespace

Runtime::Runtime(WindowDescription description_in, RootView root_view_in, std::unique_ptr<AppState> state_in,
                 bool dark_in, std::unique_ptr<text::TextCx> text_cx_in, float width, float height, float scale_in,
                 Services services_in)
    : window_state::WindowState{
          .state = std::move(state_in),
          .text_cx = std::move(text_cx_in),
          .viewport = {width, height},
          .scale = scale_in,
          .motion = std::make_unique<kelp_motion::Scene>(),
          .services = std::move(services_in),
      },
      description(std::move(description_in)),
      root_view(std::move(root_view_in)),
      dark(dark_in),
      layout_store(kelp_layout::store::LayoutStore::with_capacity(32)),
      memo(std::make_unique<commit::memo::MemoTable>()),
      accent{kAccent},
      accent_half{kAccentHalf},
      inbox(std::make_shared<Inbox>()),
      wake_handle(idle_handle()) {
  // Only the motion store's scale is raised to 1: a window at 0.5 keeps scale 0.5 while its store
  // gets 1.
  motion->store.set_scale(std::max(scale, 1.0f));
  kelp::recorder::rebase_clocks();
  // This clock is not a member of the runtime, so building a second window on the thread restarts
  // it for the first as well.
  media_clock::set(0.0);
  serial = next_serial.fetch_add(1);
  // Runs before the hook below is assigned, so that assignment is the one that stands.
  fields::install(*this);
  // The field menu's "learn spelling" forgets the thread's cached spelling results.
  popups.field_hooks.learn_spelling = [](std::string_view word) { tooling::learn_spelling(word); };
  commit_driver::connect_scroll_states(*this);
}

// Subscriptions are shared and can outlive the runtime, hence the flag. The destructor is defined
// in this source because the header only declares MemoTable and TextCx, and deleting them needs
// their full types.
Runtime::~Runtime() {
  // Writers that still hold a subscription stop waking this runtime.
  for (const auto& sub : subscriptions) sub->in_use.store(0, std::memory_order_release);
}

}  // namespace kelp::runtime
