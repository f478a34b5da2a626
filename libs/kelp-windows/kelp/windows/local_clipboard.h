#pragma once
// The clipboard of headless and tooling runs, held in the process instead of
// the system's: it answers a runtime's clipboard requests in the frame that
// makes them, with the worker's rules for what we own (an expiring write is
// ours until a later write, a clear or its deadline; its lease hears which)
// and for our own rich copies (read back unchanged, their pills are trusted).

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "kelp/runtime/clipboard_content.h"
#include "kelp/runtime/events/clipboard_requests.h"
#include "kelp/windows/clipboard_formats.h"
#include "kelp/windows/clipboard_owner.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

class LocalClipboard final : public runtime::ClipboardService {
 public:
  LocalClipboard();

  // Makes this the clipboard that serves `rt`'s requests as its frames'
  // effects are applied, in the worker's order: the clear, the write, the
  // paste, then the handlers' reads, whose answers are queued as events for
  // the runtime's next dispatch.
  static void serve(const std::shared_ptr<LocalClipboard>& clipboard, runtime::Runtime& rt);
  // An owned expiring write whose deadline passed is taken off, as the
  // worker's own clock does between requests.
  void tick();

  void clear() override;
  void write(runtime::ClipboardContent content) override;
  std::optional<runtime::ClipboardContent> read(std::optional<el::PasteMode> purpose) override;

 private:
  // Shared with the leases of its writes, which may outlive it.
  struct Store {
    std::recursive_mutex mutex;  // a lease's report may ask for a clear
    clipboard::ClipboardOwner owner;
    std::optional<runtime::ClipboardContent> content;
    std::uint64_t generation = 0;  // one more for every store and every clear

    void tick(clipboard::ClipboardOwner::Clock::time_point now);
    // Drops our owned content when `lease` (none: any) names the owned write.
    void clear(const runtime::ClipboardLease* lease);
    void write(runtime::ClipboardContent written);
    std::optional<runtime::ClipboardContent> read(clipboard::ReadMode mode);
  };
  std::shared_ptr<Store> store_;
};

}  // namespace kelp::windows
