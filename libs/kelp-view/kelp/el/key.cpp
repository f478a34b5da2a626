/*
 * Prints a key by visiting its variant: keys with fixed names are looked up in tables by enum
 * value, and typed characters go through one escaper that is told which quote encloses them.
 * Malformed UTF-8 is replaced on the way, so the printed form cannot always be turned back into
 * the original bytes.
 */
#include "kelp/el/key.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/utf8.h"

namespace kelp::el {
namespace {

// Indexed by the value of `NamedKey`, so the order must follow the enum. A surplus name fails to
// compile, but a missing one would silently leave an empty string at the end.
constexpr std::array<std::string_view, 18> kNamed = {
    "Enter", "Backspace", "Delete",  "Left",        "Right",      "Up",    "Down",   "Home", "End",
    "PageUp", "PageDown", "Insert", "PrintScreen", "ScrollLock", "Pause", "Escape", "Tab",  "ContextMenu",
};

// Indexed by the value of `ModifierKey` in the same way.
constexpr std::array<std::string_view, 9> kModifiers = {
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "SuperLeft", "SuperRight", "Fn",
};

// One character escaped inside `quote`-delimited text.
void escape(char32_t c, char quote, std::string& out) {
  switch (c) {
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
    default: break;
  }
  // Only the enclosing quote is escaped: an apostrophe stays bare in Text("'") but gets a
  // backslash in Command('\'').
  if (c == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return;
  }
  if (c < 0x20 || c == 0x7f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    out += buf;
    return;
  }
  base::append_utf8(out, c);
}

void quoted_text(std::string_view text, std::string& out) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(text.substr(i));
    if (c) {
      escape(c->value, '"', out);
      i += c->size;
    } else {
      escape(0xFFFD, '"', out);  // a stray byte prints as the replacement character
      // Moving on by a single byte lets decoding resume at the next valid character.
      ++i;
    }
  }
  out.push_back('"');
}

}  // namespace

std::string debug_form(const Key& key) {
  struct Print {
    std::string operator()(NamedKey k) const { return std::string(kNamed[static_cast<std::size_t>(k)]); }
    std::string operator()(const CommandKey& k) const {
      std::string out = "Command('";
      escape(k.ch, '\'', out);
      return out + "')";
    }
    std::string operator()(const FunctionKey& k) const { return "Function(" + std::to_string(k.number) + ")"; }
    std::string operator()(const ModifierChange& k) const {
      return "Modifier { modifier: " + std::string(kModifiers[static_cast<std::size_t>(k.modifier)]) +
             ", pressed: " + (k.pressed ? "true" : "false") + " }";
    }
    std::string operator()(const TextKey& k) const {
      std::string out = "Text(";
      quoted_text(k.text, out);
      return out + ")";
    }
  };
  // A new alternative in `Key` needs its own overload in `Print`, or this does not compile.
  return std::visit(Print{}, key);
}

}  // namespace kelp::el
