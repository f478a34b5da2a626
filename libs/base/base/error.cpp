/*
 * Builds and prints chains of immutable layers, outermost first. Adding context makes a new head
 * that points to the old one, so copies of an error can share their causes.
 */
#include "base/error.h"

namespace base {

Error::Error(std::string text) : Error(std::move(text), nullptr, nullptr, nullptr) {}

Error::Error(std::string text, std::shared_ptr<const void> kind, const std::type_info* type,
             std::shared_ptr<const Layer> cause)
    : head_(std::make_shared<const Layer>(
          Layer{std::move(text), std::move(kind), type, std::move(cause)})) {}

Error Error::context(std::string text) const& {
  return Error(std::move(text), nullptr, nullptr, head_);
}

// Hands over the head instead of sharing it; the error moved from has no layer left and must not
// be read.
Error Error::context(std::string text) && {
  return Error(std::move(text), nullptr, nullptr, std::move(head_));
}

std::vector<std::string> Error::causes() const {
  std::vector<std::string> out;
  for (const Layer* layer = head_->cause.get(); layer != nullptr; layer = layer->cause.get()) {
    out.push_back(layer->text);
  }
  return out;
}

std::string Error::full() const {
  std::string out = head_->text;
  for (const std::string& cause : causes()) {
    out += ": ";
    out += cause;
  }
  return out;
}

std::string Error::debug() const {
  std::string out = head_->text;
  const std::vector<std::string> list = causes();
  if (list.empty()) return out;
  out += "\n\nCaused by:";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out += "\n    ";
    // A single cause stands without a number; two are listed as 0 and 1.
    if (list.size() > 1) out += std::to_string(i) + ": ";
    out += list[i];
  }
  return out;
}

}  // namespace base
