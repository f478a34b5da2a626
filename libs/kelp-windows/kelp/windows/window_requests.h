#pragma once
// A window's channel to the clipboard worker. After each frame the host
// drains the runtime's clipboard requests into it; each paste carries the
// window's reply route, through which the worker's answer comes back to this
// window (waking it for its inbox) and becomes a paste event of its runtime.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <mutex>
#include "kelp/el/paste_request.h"
#include "kelp/windows/clipboard_worker.h"
#include "kelp/windows/handle.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

// A paste the window asked for: the field it is for (none: the window's
// text receiver) and the field's input purpose.
struct PasteTarget {
  std::optional<std::string> key;
  el::PasteMode purpose = el::PasteMode::PlainText;
};

// How much a paste for a field of `purpose` reads: plain text for a plain
// field, text and HTML for one that takes rich text, everything for one
// that decides itself.
clipboard::ReadMode paste_mode(el::PasteMode purpose);

class WindowRequests {
 public:
  explicit WindowRequests(std::shared_ptr<WindowHandle> handle);

  // Hands the runtime's clipboard requests to the worker: the clear (only
  // to a worker already running), the write (starting the worker), the
  // paste request, then the handlers' reads in the order they were made.
  void drain(runtime::Runtime& rt);
  // Asks the worker for the clipboard's content for `target`: plain text for
  // a plain field, text and HTML for one that takes rich text.
  void send(PasteTarget target);
  // Asks the worker for everything the clipboard holds, for the read `id`.
  void send_read(std::uint64_t id);
  // Queues the answers that came back as events of the runtime: a paste's as
  // a paste event (none when nothing could be pasted), a read's as the event
  // that runs its callback (with empty content when nothing was read); true
  // when there were any.
  bool deliver(runtime::Runtime& rt);

 private:
  struct Answer {
    std::variant<PasteTarget, std::uint64_t> target;  // a paste, or a read's id
    std::optional<runtime::ClipboardContent> content;
  };
  void ask(clipboard::ReadMode mode, std::variant<PasteTarget, std::uint64_t> target);
  struct Inbox {
    std::mutex mutex;
    std::vector<Answer> answers;
  };
  std::shared_ptr<WindowHandle> handle_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace kelp::windows
