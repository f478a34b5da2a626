/*
 * Holds one process-wide callback in an atomic pointer; until a hook is stored, running it does
 * nothing.
 */
#include "shortcut/press_hook.h"

#include <atomic>

namespace talvo::shortcut {
namespace {

std::atomic<PressHook> press_hook{nullptr};

}  // namespace

void set_press_hook(PressHook hook) { press_hook.store(hook); }

void run_press_hook() {
  // A single load, so the pointer tested is the one called.
  if (const PressHook hook = press_hook.load()) hook();
}

}  // namespace talvo::shortcut
