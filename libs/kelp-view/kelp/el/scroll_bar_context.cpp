#include "kelp/el/scroll_bar_context.h"

#include <utility>

namespace kelp::el {
namespace {

std::optional<ScrollBarContext>& scroll_bar_context_slot() {
  thread_local std::optional<ScrollBarContext> slot;
  return slot;
}

}  // namespace

std::optional<ScrollBarContext> scroll_bar_context() { return scroll_bar_context_slot(); }

ScrollBarContextScope::ScrollBarContextScope(ScrollBarContext context)
    : previous_(std::exchange(scroll_bar_context_slot(), context)) {}

ScrollBarContextScope::~ScrollBarContextScope() { scroll_bar_context_slot() = previous_; }

}  // namespace kelp::el
