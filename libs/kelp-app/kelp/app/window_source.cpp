/*
 * Supplies the event loop's windows; each source empties itself as it answers, so asking again
 * gives an empty list.
 */
#include "kelp/app/window_source.h"

#include <utility>

#include "kelp/app/keyed_window.h"

namespace kelp::app {

std::vector<std::unique_ptr<App>> SpecWindowSource::windows(const std::vector<Display>&) {
  std::vector<std::unique_ptr<App>> out;
  // Null once the spec has been taken.
  if (spec_) out.push_back(KeyedWindow::main_window(std::move(*std::exchange(spec_, nullptr))));
  return out;
}

std::vector<std::unique_ptr<App>> ListWindowSource::windows(const std::vector<Display>&) {
  return std::exchange(windows_, {});
}

}  // namespace kelp::app
