#pragma once
// The Wayland paste service: a thread of its own that holds the portal paste
// session and takes paste requests from the UI thread, which never waits for it.

#include <atomic>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/linux_wayland/paste_request.h"
#include "platform/linux_wayland/paste_slot.h"

namespace talvo::platform {

class PasteService {
 public:
  // Starts the service thread, which opens the portal session at once.
  explicit PasteService(PasteTimings timings = {});
  // Ends the thread (the process-wide service is never destroyed).
  ~PasteService();
  PasteService(const PasteService&) = delete;
  PasteService& operator=(const PasteService&) = delete;

  // PasteBusy while the session opens or a paste runs; the answer when asked
  // again for the same text and paste generation once the paste has finished.
  PasteAnswer send(std::string_view text);

 private:
  std::unique_ptr<RequestSender> requests_;
  std::shared_ptr<SharedPasteSlot> shared_ = std::make_shared<SharedPasteSlot>();
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

// The process-wide service, started on first use.
PasteService& paste_service();
// What the paste queue calls on Wayland.
PasteAnswer send_to_paste_service(std::string_view text);

}  // namespace talvo::platform
