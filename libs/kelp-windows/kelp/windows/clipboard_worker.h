#pragma once
// The process's clipboard worker: a thread ("kelp-clipboard") with a
// connection of its own to the compositor or the X server that owns the
// clipboard for what the windows copy and reads it for what they paste and
// for handlers' reads. Windows reach it through messages; reads are answered
// through the callback each carries, on the worker's thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelp/runtime/clipboard_content.h"
#include "kelp/windows/clipboard_formats.h"

namespace kelp::windows::clipboard {

// What a read found, or none when the clipboard holds none of the forms the
// read asks for or cannot be read.
using ReadAnswer = std::function<void(std::optional<runtime::ClipboardContent>)>;

class Worker {
 public:
  virtual ~Worker() = default;
  // Gives up ownership of the selection and forgets the copied content; with
  // a lease, only while the write of that lease is the one we own.
  virtual void clear(std::shared_ptr<runtime::ClipboardLease> lease = nullptr) = 0;
  // Owns the selection with `content`; the previous content is zero-filled.
  virtual void write(runtime::ClipboardContent content) = 0;
  virtual void read(ReadMode mode, ReadAnswer answer) = 0;
};

// The running worker, none when it has not been started.
Worker* running();
// The running worker, started first when it is not running: over Wayland's
// data control when WAYLAND_DISPLAY names a compositor that offers it, else
// over the X server; none when neither can be reached.
Worker* start();
// Ends the worker at the loop's exit: waits at most 250 ms for it to finish
// and leaves it behind (detached) when it does not.
void stop_worker();

}  // namespace kelp::windows::clipboard
