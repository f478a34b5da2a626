#include "kelp/fields/clipboard.h"

#include <utility>

#include "kelp/el/wipe.h"

namespace kelp::frame_effects {
namespace {

void drop(std::optional<runtime::ClipboardContent>& slot) {
  if (!slot) return;
  el::wipe(slot->text);
  if (slot->html) el::wipe(*slot->html);
  slot.reset();
}

}  // namespace

void set_clipboard(runtime::Tx& tx, runtime::ClipboardContent content) {
  drop(tx.clipboard);
  tx.clipboard = std::move(content);
}

void set_clipboard_text(runtime::Tx& tx, std::string text) {
  set_clipboard(tx, runtime::ClipboardContent{.text = std::move(text)});
}

}  // namespace kelp::frame_effects
