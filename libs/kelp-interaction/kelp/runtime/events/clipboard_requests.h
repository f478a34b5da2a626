#pragma once
// The clipboard requests a window's frames leave for its host: a clear, the
// last write and the handlers' reads. The host hands them to the clipboard
// worker after the frame; a read's answer comes back as an event that runs
// the callback registered under the read's id.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/el/paste_request.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {

// A clipboard that serves a runtime's requests in the frame that makes them
// (the tooling's clipboard, held in the process). A window's runtime has
// none: its host hands the requests to the system's clipboard after the frame.
class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // Drops what it holds for the application, when its own rule lets it.
  virtual void clear() = 0;
  virtual void write(ClipboardContent content) = 0;
  // What a paste for a field of `purpose` reads; none: a handler's read,
  // which takes everything. Nothing when it holds nothing of that.
  virtual std::optional<ClipboardContent> read(std::optional<el::PasteMode> purpose) = 0;
};

struct ClipboardRequests {
  bool clear = false;
  std::optional<ClipboardContent> write;
  // Ids of reads not yet handed to the worker, in the order they were made.
  std::vector<std::uint64_t> reads;
  // Callbacks waiting for their read's answer, by id.
  std::vector<std::pair<std::uint64_t, ClipboardReadCallback>> waiting;
  std::uint64_t read_sequence = 0;  // the id of the last read registered
  // Whether a write can reach a clipboard now, as the window's host knows it;
  // none: always. A cut asks it first, so that its text is not removed when
  // the copy cannot be made.
  std::function<bool()> writable;
  // The clipboard that serves these requests as the frame's effects are
  // applied; none: they wait for the window's host.
  std::shared_ptr<ClipboardService> service;

  // Takes the frame transaction's clipboard requests; a later write replaces
  // an earlier one that the host has not taken yet.
  void take(Tx& tx) {
    take_clear_and_write(tx);
    take_reads(tx);
  }
  // The clear first, so that a write of the same transaction stays pending
  // after it.
  void take_clear_and_write(Tx& tx) {
    clear |= std::exchange(tx.clear_clipboard, false);
    if (tx.clipboard) {
      replace_content(write, std::move(*tx.clipboard));
      tx.clipboard.reset();
    }
  }
  // Registers each read of `tx` under the next id; a read whose callback was
  // already taken is skipped.
  void take_reads(Tx& tx);
  // Removes and returns the callback waiting under `id`; none when no read
  // waits under it.
  std::optional<ClipboardReadCallback> answer(std::uint64_t id);
};

}  // namespace kelp::runtime
