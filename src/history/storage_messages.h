#pragma once
// The messages between the local store, its storage thread and the workers
// that report back to the store.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"
#include "history/saved.h"

namespace talvo::history {

// Write this snapshot.
struct SaveRequest {
  std::uint64_t seq = 0;
  std::unique_ptr<Saved> snapshot;
};
// Answer once every earlier request has been handled.
struct FlushRequest {
  base::Sender<std::monostate> reply;
};
using StorageRequest = std::variant<SaveRequest, FlushRequest>;

// The record read at start (a new installation's when there is no file).
struct Loaded {
  Saved saved;
};
// Instead of Loaded: the sentence that says why the file can't be used.
struct LoadFailed {
  std::string sentence;
};
// The outcome of the snapshot with this seq.
struct Written {
  std::uint64_t seq = 0;
  std::optional<std::string> failure;
};
using StoreEvent = std::variant<Loaded, LoadFailed, Written>;

}  // namespace talvo::history
