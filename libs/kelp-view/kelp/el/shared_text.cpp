#include "kelp/el/shared_text.h"

#include <utility>

#include "kelp/el/wipe.h"

namespace kelp::el {

SharedText::SharedText(std::string_view text) {
  if (!text.empty()) held_ = std::make_shared<const Held>(std::string(text));
}

SharedText::SharedText(std::string&& text) {
  if (!text.empty()) held_ = std::make_shared<const Held>(std::move(text));
  // What a short text leaves in the moved-from object is cleared too.
  wipe(text);
}

SharedText::Held::~Held() { wipe(text); }

const std::string& SharedText::empty_string() {
  static const std::string empty;
  return empty;
}

}  // namespace kelp::el
