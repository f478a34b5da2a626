/*
 * Puts both kinds of clipboard write through one replacement of the transaction's slot, plain text
 * as content without HTML.
 */
#include "kelp/fields/clipboard.h"

#include <utility>

namespace kelp::frame_effects {

void set_clipboard(runtime::Tx& tx, runtime::ClipboardContent content) {
  runtime::replace_content(tx.clipboard, std::move(content));
}

void set_clipboard_text(runtime::Tx& tx, std::string text) {
  set_clipboard(tx, runtime::ClipboardContent{.text = std::move(text)});
}

}  // namespace kelp::frame_effects
