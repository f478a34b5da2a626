#pragma once
// Compose sequences (dead keys, the Compose key) for a keyboard that no input
// method serves: the locale's compose table turns a sequence of key presses
// into one text, and the keys typed so far show as a pre-edit meanwhile.

#include <optional>
#include <string>

#include "kelp/platform/xkb_ptr.h"

namespace kelp::platform {

enum class ComposeKind { pass, composing, composed, cancelled };

struct ComposeStep {
  ComposeKind kind = ComposeKind::pass;
  std::string text;  // composing: the pre-edit so far; composed: the result
};

class Composer {
 public:
  // The compose table of the user's locale (LC_ALL, LC_CTYPE, LANG, else C);
  // none when the locale has none.
  static std::optional<Composer> create(xkb_context* context);

  // One key press. `pass`: the key is not part of a sequence and goes on as
  // typed; every other kind consumes the key.
  ComposeStep feed(xkb_keysym_t keysym);
  // Forgets a sequence in progress.
  void reset();

 private:
  XkbComposeTable table_;
  XkbComposeState state_;
  std::string typed_;
};

}  // namespace kelp::platform
