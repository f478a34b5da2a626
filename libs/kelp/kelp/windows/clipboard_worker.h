#pragma once
// The process's clipboard worker: a thread with a connection of its own to the
// X server that owns the CLIPBOARD selection for what the windows copy and
// reads it for what they paste. Windows reach it through messages; reads are
// answered through the callback each carries, on the worker's thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelp/runtime/tx_requests.h"

namespace kelp::windows::clipboard {

// The clipboard's text, or none when it holds no text or cannot be read.
using ReadAnswer = std::function<void(std::optional<std::string>)>;

class Worker {
 public:
  virtual ~Worker() = default;
  // Gives up ownership of the selection and forgets the copied content.
  virtual void clear() = 0;
  // Owns the selection with `content`; the previous content is zero-filled.
  virtual void write(runtime::ClipboardContent content) = 0;
  virtual void read(ReadAnswer answer) = 0;
};

// The running worker, none when it has not been started.
Worker* running();
// The running worker, started first when it is not running; none when no X
// server can be reached.
Worker* start();
// Ends the worker at the loop's exit: waits at most 250 ms for it to finish
// and leaves it behind (detached) when it does not.
void stop_worker();

}  // namespace kelp::windows::clipboard
