/*
 * Collects window declarations in a queue of the calling thread until they are taken as one batch,
 * and checks that the keys of a batch are non-empty and distinct. A refused key is shown in the
 * error in escaped form.
 */
#include "kelp/windows/declarations.h"

#include <cstdio>
#include <set>
#include <string>

namespace kelp::windows {

std::string quoted(std::string_view key) {
  std::string out = "\"";
  for (const char c : key) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::expected<void, base::Error> check_keys(const Declarations& declarations) {
  std::set<std::string_view, std::less<>> seen;
  for (const auto& declaration : declarations) {
    const std::string_view key = declaration->key();
    if (key.empty() || !seen.insert(key).second) {
      return std::unexpected(base::Error("empty or duplicate window key: " + quoted(key)));
    }
  }
  return {};
}

namespace {
Declarations& pending_queue() {
  // One queue per thread needs no lock, but a declaration is found only by a take on the thread
  // that declared it.
  thread_local Declarations queue;
  return queue;
}
}  // namespace

void declare_window(std::unique_ptr<WindowDecl> declaration) { pending_queue().push_back(std::move(declaration)); }

Declarations take_pending_windows() { return std::exchange(pending_queue(), {}); }

}  // namespace kelp::windows
