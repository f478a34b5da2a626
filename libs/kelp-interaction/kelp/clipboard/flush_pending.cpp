/*
 * Carries out the clipboard work a window has gathered: clear, write, paste, then reads. Each
 * request is taken out of the window state before the service is called for it, so one added
 * meanwhile waits for a later flush instead of being lost. Without a service nothing is taken and
 * the requests stay pending.
 */
#include "kelp/clipboard/flush_pending.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "kelp/dispatch/clipboard_reply.h"
#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/window_state/window_state.h"

namespace kelp::clipboard {

void queue_paste_answer(window_state::WindowState& rt, std::optional<std::string> key, el::PasteMode purpose,
                        std::optional<runtime::ClipboardContent> content) {
  if (!content) return;  // nothing to paste
  // Moved out first, because the next line replaces content with a version that has no image.
  std::optional<runtime::ClipboardImage> image = std::move(content->image);
  content = content->without_image_and_files();
  if (purpose != el::PasteMode::TargetDecides) image.reset();
  if (!content && !image) return;
  // An image alone still needs a content object, as the request below reads its text fields.
  if (!content) content.emplace();
  input::queue_paste(rt,
                     el::PasteRequest{.text = std::move(content->text),
                                      .html = std::move(content->html),
                                      .rtf = std::move(content->rtf),
                                      .image = std::move(image),
                                      .mode = purpose,
                                      .own_rich = content->own_rich},
                     std::optional<std::optional<std::string>>(std::move(key)));
}

void flush_pending(window_state::WindowState& rt) {
  runtime::ClipboardRequests& pending = rt.clipboard;
  // Held for the call: a request's service may replace the runtime's.
  const std::shared_ptr<runtime::ClipboardService> service = pending.service;
  if (!service) return;
  // Clearing comes before writing, so when both are pending the written content is what remains.
  if (std::exchange(pending.clear, false)) service->clear();
  if (std::optional<runtime::ClipboardContent> write = std::exchange(pending.write, std::nullopt)) {
    service->write(std::move(*write));
  }
  if (std::optional<std::optional<std::string>> paste = std::exchange(rt.input.paste_request, std::nullopt)) {
    // Worked out in its own statement, before the key is moved from.
    const el::PasteMode purpose = input::text_input_purpose(rt, *paste);
    queue_paste_answer(rt, std::move(*paste), purpose, service->read(purpose));
  }
  for (const std::uint64_t id : std::exchange(pending.reads, {})) {
    // A handler's read always gets its answer, an empty one when nothing is held.
    std::optional<runtime::ClipboardContent> found = service->read(std::nullopt);
    dispatch::queue_clipboard_reply(rt, id, found ? std::move(*found) : runtime::ClipboardContent{});
  }
}

}  // namespace kelp::clipboard
