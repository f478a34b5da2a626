/*
 * Passes a paste to the service thread and its answer back by polling, so callers do not wait for
 * the desktop. send() notes a PendingPaste in the shared slot, queues the request and returns
 * PasteBusy; the thread puts the result into the same slot, where a later send() for the same text
 * and generation collects it. If the portal session ends with an error, serve() leaves a stop
 * reason that later calls receive.
 */
#include "platform/linux_wayland/paste_service.h"

#include <cstdio>

#include "base/fatal.h"
#include "paste/errors/paste_errors.h"
#include "platform/linux_wayland/paste_flags.h"
#include "platform/linux_wayland/portal_client.h"
#include "platform/linux_wayland/portal_paste_session.h"

namespace talvo::platform {
namespace {

void serve(RequestReceiver requests, std::shared_ptr<SharedPasteSlot> shared, PasteTimings timings,
           std::shared_ptr<std::atomic<bool>> stopping) {
  auto result = open_portal_paste_session(requests, *shared, timings, [stopping] { return stopping->load(); });
  // Being ended by the owner of the service is no failure to report.
  if (result || result.error().is<PortalStopped>() || stopping->load()) return;
  const base::Error& error = result.error();
  // The stop reason and the pending result are set under one lock, so no send() sees the one
  // without the other.
  std::lock_guard guard(shared->lock);
  std::fprintf(stderr, "Wayland automatic paste stopped: %s\n", error.full().c_str());
  shared->slot.stop_reason = "automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow access";
  if (shared->slot.pending) {
    shared->slot.pending->result = std::unexpected(error.context("Could not restore the clipboard after paste"));
  }
}

}  // namespace

PasteService::PasteService(PasteTimings timings) {
  auto [tx, rx] = request_channel();
  requests_ = std::make_unique<RequestSender>(std::move(tx));
  try {
    thread_ = std::thread(serve, std::move(rx), shared_, timings, stopping_);
  } catch (const std::system_error&) {
    base::fatal("failed to spawn the Wayland paste service thread");
  }
}

PasteService::~PasteService() {
  // The flag is set before the channel closes, so serve() finds it set whatever error the closing
  // causes, and stays silent.
  stopping_->store(true);
  requests_.reset();
  if (thread_.joinable()) thread_.join();
}

PasteAnswer PasteService::send(std::string_view text) {
  std::lock_guard guard(shared_->lock);
  PasteSlot& slot = shared_->slot;
  const std::uint64_t generation = paste_generation().load();
  if (slot.pending) {
    if (!slot.pending->result) return std::unexpected(base::Error::of(paste::PasteBusy{}));
    // A finished paste is taken out whatever is being asked. With "first" finished, send("other")
    // drops that answer and goes on to queue "other". If the collected answer is itself PasteBusy,
    // the caller's next call queues the paste anew.
    PendingPaste done = std::move(*slot.pending);
    slot.pending.reset();
    if (done.text == text && done.generation == generation) return std::move(*done.result);
  }
  if (slot.stop_reason) return std::unexpected(base::Error(*slot.stop_reason));
  if (!slot.ready) return std::unexpected(base::Error::of(paste::PasteBusy{}));
  // Noted before the request is sent and under the same lock, so the thread finds it however
  // quickly it answers.
  slot.pending = PendingPaste{std::string(text), generation, std::nullopt};
  if (!requests_->try_send(PasteRequest{std::string(text), generation})) {
    slot.pending.reset();
    return std::unexpected(base::Error("Wayland automatic paste service stopped. Restart Talvo."));
  }
  return std::unexpected(base::Error::of(paste::PasteBusy{}));
}

PasteService& paste_service() {
  // Made once, also when several threads ask at the same time; kept until the process ends.
  static PasteService* service = std::make_unique<PasteService>().release();
  return *service;
}

PasteAnswer send_to_paste_service(std::string_view text) { return paste_service().send(text); }

}  // namespace talvo::platform
