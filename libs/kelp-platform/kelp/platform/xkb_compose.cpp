/*
 * Feeds key presses to xkbcommon's compose state and translates the resulting status into a step
 * for the caller. The pre-edit string grows alongside that state, so the two are cleared together
 * whenever a sequence completes, is cancelled or is reset from outside.
 */
#include "kelp/platform/xkb_compose.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace kelp::platform {
namespace {

const char* user_locale() {
  // The first variable with a value wins, and an empty one counts as unset: with LC_ALL empty,
  // LC_CTYPE unset and LANG=de_DE.UTF-8, the result is de_DE.UTF-8.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Dead keys have no text of their own; the pre-edit shows their spacing mark.
std::string dead_key_mark(xkb_keysym_t keysym) {
  static constexpr std::array<std::pair<xkb_keysym_t, const char*>, 13> marks{{
      {XKB_KEY_dead_grave, "`"},
      {XKB_KEY_dead_acute, "\u00b4"},
      {XKB_KEY_dead_circumflex, "^"},
      {XKB_KEY_dead_tilde, "~"},
      {XKB_KEY_dead_macron, "\u00af"},
      {XKB_KEY_dead_breve, "\u02d8"},
      {XKB_KEY_dead_abovedot, "\u02d9"},
      {XKB_KEY_dead_diaeresis, "\u00a8"},
      {XKB_KEY_dead_abovering, "\u02da"},
      {XKB_KEY_dead_doubleacute, "\u02dd"},
      {XKB_KEY_dead_caron, "\u02c7"},
      {XKB_KEY_dead_cedilla, "\u00b8"},
      {XKB_KEY_dead_ogonek, "\u02db"},
  }};
  for (const auto& [sym, mark] : marks) {
    if (sym == keysym) return mark;
  }
  return {};
}

// What a key of a sequence adds to the pre-edit: its own text, a dead key's
// mark, nothing for the Compose key itself.
std::string shown(xkb_keysym_t keysym) {
  char buffer[16] = {};
  const int n = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
  // The count includes the terminating zero: the keysym for a gives 2, hence one byte of text.
  // Zero means no text and a negative count a buffer too small. Control characters such as Escape
  // fall through to the mark table, which has nothing for them.
  if (n > 1 && static_cast<unsigned char>(buffer[0]) >= 0x20) return std::string(buffer, static_cast<std::size_t>(n - 1));
  return dead_key_mark(keysym);
}

}  // namespace

std::optional<Composer> Composer::create(xkb_context* context) {
  Composer c;
  c.table_.reset(xkb_compose_table_new_from_locale(context, user_locale(), XKB_COMPOSE_COMPILE_NO_FLAGS));
  if (!c.table_) return std::nullopt;
  c.state_.reset(xkb_compose_state_new(c.table_.get(), XKB_COMPOSE_STATE_NO_FLAGS));
  if (!c.state_) return std::nullopt;
  return c;
}

ComposeStep Composer::feed(xkb_keysym_t keysym) {
  // Modifier keysyms are ignored by the compose state, so pressing Shift in mid-sequence passes
  // through and leaves the sequence as it was.
  if (xkb_compose_state_feed(state_.get(), keysym) == XKB_COMPOSE_FEED_IGNORED) return {};
  switch (xkb_compose_state_get_status(state_.get())) {
    case XKB_COMPOSE_NOTHING: return {};
    case XKB_COMPOSE_COMPOSING:
      typed_ += shown(keysym);
      return {.kind = ComposeKind::composing, .text = typed_};
    case XKB_COMPOSE_COMPOSED: {
      char buffer[64] = {};
      const int n = xkb_compose_state_get_utf8(state_.get(), buffer, sizeof buffer);
      // Here the count leaves out the terminating zero and gives the full length even when the
      // buffer was too short. A result of 64 bytes or more becomes empty text instead of being
      // cut, perhaps inside a character.
      std::string text = n > 0 && static_cast<std::size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<std::size_t>(n))
                                                                                : std::string();
      // Without this, the keys of the finished sequence would show up in the next pre-edit.
      reset();
      return {.kind = ComposeKind::composed, .text = std::move(text)};
    }
    case XKB_COMPOSE_CANCELLED:
      reset();
      return {.kind = ComposeKind::cancelled, .text = {}};
  }
  return {};
}

void Composer::reset() {
  xkb_compose_state_reset(state_.get());
  typed_.clear();
}

}  // namespace kelp::platform
