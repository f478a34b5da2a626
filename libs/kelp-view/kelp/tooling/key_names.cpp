/*
 * Reads a chord by cutting it at each "+" and feeding the trimmed, lowered parts one by one to
 * take_part, which gathers modifier bits and the key in a ChordSoFar. A part is looked up first as
 * a modifier word and then, with aliases replaced, as a key name. The first part that cannot be
 * taken ends the reading with an error. Since "+" is always a separator, it cannot itself name a
 * key; the word plus does that.
 */
#include "kelp/tooling/key_names.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/white_space.h"
#include "kelp/shortcuts/keys/key_table.h"

namespace kelp::tooling::key_names {
namespace {

namespace mod = shortcuts::keys::Modifiers;

// The groups of modifier words; a group may be written once. "mod" and
// "primary" are a group of their own, so "ctrl+mod" sets Ctrl once.
enum class ModifierWord : std::uint8_t { Control, Alt, Shift, Super, Primary };

struct WordOf {
  std::string_view word;
  ModifierWord group;
};

// Words must be lower case, because parts are lowered before the lookup. The array size must equal
// the number of entries: a spare slot would hold an empty word, which an empty part would match.
constexpr std::array<WordOf, 14> kModifierWords{{{"ctrl", ModifierWord::Control},
                                                 {"control", ModifierWord::Control},
                                                 {"alt", ModifierWord::Alt},
                                                 {"opt", ModifierWord::Alt},
                                                 {"option", ModifierWord::Alt},
                                                 {"shift", ModifierWord::Shift},
                                                 {"cmd", ModifierWord::Super},
                                                 {"command", ModifierWord::Super},
                                                 {"meta", ModifierWord::Super},
                                                 {"logo", ModifierWord::Super},
                                                 {"super", ModifierWord::Super},
                                                 {"win", ModifierWord::Super},
                                                 {"mod", ModifierWord::Primary},
                                                 {"primary", ModifierWord::Primary}}};

struct KeyAlias {
  std::string_view written, name;
};

// An alias is replaced once, so each name must be known to the key table and not be another alias.
// The word plus gives the key of = without adding Shift.
constexpr std::array<KeyAlias, 24> kKeyAliases{{{"esc", "escape"},        {"del", "delete"},      {"ins", "insert"},
                                                {"pgup", "pageup"},       {"pgdn", "pagedown"},   {"return", "enter"},
                                                {"numpadenter", "enter"}, {"spacebar", "space"},  {"plus", "equal"},
                                                {"arrowup", "up"},        {"arrowdown", "down"},  {"arrowleft", "left"},
                                                {"arrowright", "right"},  {"'", "quote"},         {",", "comma"},
                                                {"-", "minus"},           {".", "period"},        {"/", "slash"},
                                                {";", "semicolon"},       {"=", "equal"},         {"[", "bracketleft"},
                                                {"\\", "backslash"},      {"]", "bracketright"},  {"`", "backquote"}}};

// No result is not an error here: it tells take_part to try the part as a key.
std::optional<ModifierWord> modifier_word(std::string_view part) {
  const auto w = std::ranges::find(kModifierWords, part, &WordOf::word);
  if (w == kModifierWords.end()) return std::nullopt;
  return w->group;
}

std::uint8_t modifier_bit(ModifierWord w, std::uint8_t primary) {
  switch (w) {
    case ModifierWord::Control: return mod::Ctrl;
    case ModifierWord::Alt: return mod::Alt;
    case ModifierWord::Shift: return mod::Shift;
    case ModifierWord::Super: return mod::Super;
    // Primary leaves the switch because its bit depends on the argument, not on the word alone.
    case ModifierWord::Primary: break;
  }
  return primary == 0 ? mod::Super : mod::Ctrl;
}

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "keyq" is q and "digit7" is 7; the other aliases name a key of the table.
std::string_view key_name_of(std::string_view part) {
  // The exact length makes part[3] valid and keeps longer words that start with "key" whole. The
  // returned view points into part or into the static alias table, so it must not outlive part.
  if (part.size() == 4 && part.starts_with("key") && is_ascii_lower(part[3])) return part.substr(3);
  if (part.size() == 6 && part.starts_with("digit") && is_ascii_digit(part[5])) return part.substr(5);
  const auto a = std::ranges::find(kKeyAliases, part, &KeyAlias::written);
  return a == kKeyAliases.end() ? part : a->name;
}

// Bytes outside A to Z stay as they are, so multi-byte UTF-8 characters pass through intact and
// the locale plays no role.
char ascii_lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A part trimmed of Unicode white space, its ASCII letters lowered.
std::string lowered_part(std::string_view part) {
  // Trimming each part, not just the chord, is what lets " Ctrl + Shift + K " read like
  // ctrl+shift+k.
  std::string out(base::trim_white_space(part));
  std::ranges::transform(out, out.begin(), ascii_lowered);
  return out;
}

// The chord being read: the modifier bits, the groups already written, and the key.
struct ChordSoFar {
  std::uint8_t modifiers = 0;
  // One slot per ModifierWord, indexed by its value; a sixth group would need a larger array.
  std::array<bool, 5> written{};
  std::optional<std::uint8_t> key;
};

// Takes one part; false when the chord cannot be read with it.
bool take_part(ChordSoFar& c, std::string_view part, std::uint8_t primary) {
  if (const std::optional<ModifierWord> w = modifier_word(part)) {
    bool& seen = c.written[static_cast<std::size_t>(*w)];
    // In k+ctrl the key is already there, and in ctrl+control both words share one slot, so the
    // last modifier is refused in either chord.
    if (c.key || seen) return false;
    seen = true;
    c.modifiers |= modifier_bit(*w, primary);
    return true;
  }
  if (c.key) return false;
  // An unknown name leaves the key empty, which the next line reports as failure. The empty part
  // inside ctrl++a ends here too.
  c.key = shortcuts::keys::code_of_name(key_name_of(part));
  return c.key.has_value();
}

}  // namespace

std::expected<shortcuts::keys::Shortcut, base::Error> parse_key(std::string_view chord, std::uint8_t primary) {
  const auto invalid = [&] { return base::fail(base::Error::of(InvalidAccelerator{std::string(chord)})); };
  ChordSoFar c;
  // A chord with n plus signs has n + 1 parts, so the last part is taken before the break. An
  // empty chord is one empty part and is refused.
  for (std::size_t start = 0;;) {
    const std::size_t plus = chord.find('+', start);
    // For ctrl+k, plus is 4: the first part is substr(0, 4) and the next starts at 5. There plus
    // is npos, which as a length means the rest of the chord.
    const std::string part = lowered_part(chord.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (!take_part(c, part, primary)) return invalid();
    if (plus == std::string_view::npos) break;
    // After a trailing "+", start equals the chord's length, which substr still accepts; it yields
    // an empty part.
    start = plus + 1;
  }
  // Reached with modifiers alone, as in ctrl, where each part was taken but none was a key.
  if (!c.key) return invalid();
  return shortcuts::keys::Shortcut{.key = *c.key, .modifiers = c.modifiers};
}

}  // namespace kelp::tooling::key_names
