#include "kelp/windows/app/app_handle.h"

#include <utility>

namespace kelp::windows {

void AppHandle::send(AppMessage message) const {
  // The append releases the inbox lock before the waker is taken.
  shared_->append(std::move(message));
  shared_->wake();
}

}  // namespace kelp::windows
