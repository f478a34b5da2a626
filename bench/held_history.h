#pragma once
// The main window's link holding a signed-in account's history of `count`
// transcripts with setup finished (else setup would open over the window):
// `minutes_apart` between entries, newest first, and one in `mention_every`
// about the rail, so that searches find their matches only deep in the list.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "main_window/main_window.h"

namespace bench {

struct HistoryShape {
  std::size_t count = 0;
  std::size_t mention_every = 100;
  std::int64_t minutes_apart = 1;
};

inline std::shared_ptr<talvo::main_window::HeldLink> held_history(const HistoryShape& shape) {
  auto link = std::make_shared<talvo::main_window::HeldLink>();
  link->facts.auth = talvo::main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.theme = 0;
  link->records.setup_status = "complete";
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (std::size_t i = 0; i < shape.count; ++i) {
    talvo::history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = i % shape.mention_every == shape.mention_every - 1
                 ? "Move the rail spacing to the grid, entry " + std::to_string(i)
                 : "Lunch with the design team about the proofs, entry " + std::to_string(i);
    e.scope = "acct";
    e.timestamp_ms = now - static_cast<std::int64_t>(i) * shape.minutes_apart * 60'000;
    link->records.saved.entries.push_back(std::move(e));
  }
  return link;
}

}  // namespace bench
