// Presses arbitrary keys into the composer a window uses when no input method
// serves it, under the locale's compose table or under a table of the user's
// own (the file XCOMPOSEFILE names, or ~/.XCompose, which may hold anything).
//
// An input is the user's table up to its first NUL byte and the keys after it;
// one without a NUL is keys alone, composed with the locale's table. A key byte
// from 0x20 to 0x7e or from 0xa0 to 0xff is the keysym of that Latin-1
// character; the bytes below are the keys no character names (the Compose key,
// dead keys, modifiers), the window losing its focus, and a keysym of any
// value written out after its byte.
//
// What the window does with each step sets the checks: a pre-edit is shown
// with its cursor at its end, a byte offset that must fall on a character
// boundary, and grows by what each key shows until the sequence ends; a
// composed text is committed into a text field; a key that passes or ends a
// sequence brings no text.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "kelp/platform/xkb_compose.h"

namespace {

using kelp::platform::ComposeKind;
using kelp::platform::ComposeStep;
using kelp::platform::Composer;

constexpr std::array<xkb_keysym_t, 22> kNamedKeys{
    XKB_KEY_Multi_key,       XKB_KEY_dead_grave,     XKB_KEY_dead_acute,      XKB_KEY_dead_circumflex,
    XKB_KEY_dead_tilde,      XKB_KEY_dead_macron,    XKB_KEY_dead_breve,      XKB_KEY_dead_abovedot,
    XKB_KEY_dead_diaeresis,  XKB_KEY_dead_abovering, XKB_KEY_dead_doubleacute, XKB_KEY_dead_caron,
    XKB_KEY_dead_cedilla,    XKB_KEY_dead_ogonek,    XKB_KEY_dead_stroke,     XKB_KEY_dead_greek,
    XKB_KEY_Shift_L,         XKB_KEY_BackSpace,      XKB_KEY_Escape,          XKB_KEY_Return,
    XKB_KEY_KP_1,            XKB_KEY_VoidSymbol,
};
constexpr std::uint8_t kFirstNamed = 0x01;  // 0x01 to 0x16: kNamedKeys in order; 0x17: the focus left
constexpr std::uint8_t kUnicodeKey = 0x18;  // then three bytes of a code point, any value
constexpr std::uint8_t kAnyKey = 0x19;      // then four bytes of a keysym

// What every input shares: the context, the table file in a folder of its
// own, which goes when the fuzzer ends, and the composer of the locale's table.
struct Fixture {
  ~Fixture() {
    locale.reset();
    if (context != nullptr) xkb_context_unref(context);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  xkb_context* context = nullptr;
  std::filesystem::path folder;
  std::string table_file;
  std::optional<Composer> locale;
};

void write_file(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The keys are read from the front, so that a seed reads as what it types.
class Keys {
 public:
  explicit Keys(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return bytes_.empty(); }

  // The next key; none when the focus left the window (byte 0x17, and the
  // bytes not named above).
  std::optional<xkb_keysym_t> next() {
    const auto b = static_cast<std::uint8_t>(take(1));
    if ((b >= 0x20 && b <= 0x7e) || b >= 0xa0) return xkb_keysym_t{b};
    if (b >= kFirstNamed && b < kFirstNamed + kNamedKeys.size()) return kNamedKeys[b - kFirstNamed];
    if (b == kUnicodeKey) return 0x01000000u | take(3);
    if (b == kAnyKey) return take(4);
    return std::nullopt;
  }

 private:
  // Up to `count` bytes, big-endian; fewer when the input ends.
  std::uint32_t take(std::size_t count) {
    std::uint32_t v = 0;
    for (; count > 0 && !bytes_.empty(); --count) {
      v = (v << 8) | static_cast<std::uint8_t>(bytes_.front());
      bytes_.remove_prefix(1);
    }
    return v;
  }

  std::string_view bytes_;
};

void press(Composer& composer, Keys keys) {
  std::string preedit;
  while (!keys.done()) {
    const std::optional<xkb_keysym_t> key = keys.next();
    if (!key) {
      composer.reset();
      preedit.clear();
      continue;
    }
    const ComposeStep step = composer.feed(*key);
    switch (step.kind) {
      case ComposeKind::pass:
      case ComposeKind::cancelled:
        if (!step.text.empty()) std::abort();
        preedit.clear();
        break;
      case ComposeKind::composing:
        if (!base::is_valid_utf8(step.text)) std::abort();
        if (!step.text.starts_with(preedit)) std::abort();
        preedit = step.text;
        break;
      case ComposeKind::composed:
        if (!base::is_valid_utf8(step.text)) std::abort();
        preedit.clear();
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The environment is set before anything reads it: the table file is
  // written afresh for every input, and the parser's complaints about a broken
  // table are the user's to read, not the fuzzer's.
  char folder[] = "/tmp/xkb_compose_fuzz.XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  Fixture& f = fixture();
  f.folder = folder;
  f.table_file = (f.folder / "Compose").string();
  setenv("XCOMPOSEFILE", f.table_file.c_str(), 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("XKB_LOG_LEVEL", "critical", 1);
  f.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (f.context == nullptr) std::abort();
  write_file(f.table_file, "include \"%L\"\n");
  f.locale = Composer::create(f.context);
  if (!f.locale) {
    std::fputs("xkb_compose_fuzz: the en_US.UTF-8 compose table did not load (libx11-data)\n", stderr);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Fixture& f = fixture();
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) {
    f.locale->reset();
    press(*f.locale, Keys(input));
    return 0;
  }
  write_file(f.table_file, input.substr(0, nul));
  std::optional<Composer> own = Composer::create(f.context);
  if (!own) return 0;  // a table that does not compile: the window composes nothing
  press(*own, Keys(input.substr(nul + 1)));
  return 0;
}
