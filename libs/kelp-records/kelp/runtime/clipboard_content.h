#pragma once
// What is put on or read from the clipboard, and a handler's one-shot read of
// it. Clipboard text may be a password or other private text: every text of
// a content is zero-filled, over its whole buffer, when the content is
// released.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/states.h"

namespace kelp::runtime {

class Tx;

// The bytes of a PNG file, shared and never changed, with the picture's size.
struct ClipboardImage {
  std::shared_ptr<const std::vector<std::uint8_t>> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // The largest PNG file a picture may come from (32 MiB).
  static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;

  // Accepts PNG bytes by their header alone (the picture is not decoded);
  // none for anything that is not a PNG of a sensible size.
  static std::optional<ClipboardImage> from_png(std::vector<std::uint8_t> bytes);
};

// What became of a write that carries a lease: an expiring write is on the
// clipboard and ours (`Written`), we took it off again (`Cleared`), it is no
// longer ours (`Replaced`), or it could not be made (`Failed`, with the reason).
enum class ClipboardStatusKind : std::uint8_t { Written, Cleared, Replaced, Failed };

struct ClipboardStatus {
  ClipboardStatusKind kind = ClipboardStatusKind::Written;
  std::string error;  // for `Failed`
  bool operator==(const ClipboardStatus&) const = default;
};

// Shared by a writer and the clipboard worker: the worker reports on it, the
// writer reads the latest report, cancels the write or asks for it to be
// taken off the clipboard. Each report replaces the one before and calls
// `on_report` (on the worker's thread).
class ClipboardLease : public std::enable_shared_from_this<ClipboardLease> {
 public:
  // Asks the clipboard that took the write to clear it, naming this lease.
  using ClearSender = std::function<void(std::shared_ptr<ClipboardLease>)>;

  explicit ClipboardLease(std::function<void()> on_report = {}) : on_report_(std::move(on_report)) {}
  std::optional<ClipboardStatus> status() const {
    const std::lock_guard lock(mutex_);
    return status_;
  }
  void report(ClipboardStatus s) {
    {
      const std::lock_guard lock(mutex_);
      status_ = std::move(s);
    }
    if (on_report_) on_report_();
  }
  // A cancelled write is not made; one already made is cleared if still ours.
  void cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }
  // Set by the window when it sends the write, once: the first sender stays.
  void connect(ClearSender send) {
    const std::lock_guard lock(mutex_);
    if (!clear_sender_) clear_sender_ = std::move(send);
  }
  // Takes the write off the clipboard while it is still ours there (it hears
  // `Cleared`); a clear naming a write that a later one replaced does
  // nothing. False when the write was never sent, so nothing could be asked.
  bool clear() {
    ClearSender send;
    {
      const std::lock_guard lock(mutex_);
      send = clear_sender_;
    }
    if (!send) return false;
    send(shared_from_this());
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<ClipboardStatus> status_;
  std::atomic<bool> cancelled_{false};
  std::function<void()> on_report_;
  ClearSender clear_sender_;
};

struct ClipboardContent {
  std::string text;                  // always present, possibly empty
  std::vector<std::string> files;    // file paths
  std::optional<std::string> html;   // the same content as HTML
  std::optional<std::string> rtf;
  std::optional<ClipboardImage> image;
  // Set on a read when the clipboard still holds the rich copy this process wrote.
  bool own_rich = false;
  // For writes: a secret write puts the plain text alone on the clipboard and
  // takes it off again after this long if it is still ours.
  std::optional<std::chrono::nanoseconds> expires_after;
  // For writes: where the worker reports what became of the write.
  std::shared_ptr<ClipboardLease> lease;

  // Zero-fills `text`, `html` and `rtf` before their memory goes.
  ~ClipboardContent();

  // Appends `paths` after the paths already held, in order.
  ClipboardContent& with_files(std::vector<std::string> paths);
  // Sets the HTML (handed over) or the RTF (copied from a text the caller
  // keeps); the text replaced is zero-filled over its whole buffer first.
  ClipboardContent& with_html(std::string html);
  ClipboardContent& with_rtf(std::string_view rtf);
  // What a text paste takes: the content without its image and files. A
  // content that held only an image or files gives none; an empty one stays.
  std::optional<ClipboardContent> without_image_and_files() const;
};

// Puts `next` in `slot`: a content already there is zero-filled and released
// first (assigning over it would copy into its buffers and free them unwiped).
void replace_content(std::optional<ClipboardContent>& slot, ClipboardContent next);

// Called once with the clipboard's content when a handler's read is answered.
using ClipboardReadCallback = std::move_only_function<void(const el::HandlerStates&, const ClipboardContent&, Tx&)>;
// Shared between copies of a transaction; the callback is taken out when the
// runtime registers the read, so it is registered at most once.
using ClipboardReadCell = std::shared_ptr<std::optional<ClipboardReadCallback>>;

}  // namespace kelp::runtime
