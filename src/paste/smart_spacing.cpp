/*
 * Decides whether a pasted text needs a space in front and builds the spaced text only then. A
 * text that would take no space anyway is returned at once; for others the character before the
 * caret is requested from a service thread over a channel, with a short limit on the wait. The
 * answer then goes through the character classes. Every doubtful case, such as no reply or an
 * unknown character, leaves the text as it was.
 */
#include "paste/smart_spacing.h"

#include <unicode/uchar.h>

#include <chrono>
#include <thread>

#include "base/channel.h"
#include "base/utf8.h"
#include "base/white_space.h"

namespace talvo::paste {
namespace {

// Lies above 0x10FFFF, the last Unicode code point, so no real character can be mistaken for it.
constexpr char32_t kUnknown = 0xFFFFFFFF;
// Upper limit on the delay that the question may add to a paste; after it the text goes out
// without a space.
constexpr auto kCaretWait = std::chrono::milliseconds(150);

bool is_closing_mark(char32_t c) {
  switch (c) {
    case U'!': case U'%': case U')': case U',': case U'.': case U':': case U';': case U'?':
    case U']': case U'}': case 0x2019: case 0x201D: case 0x2026: case 0xBB:
      return true;
    default:
      return false;
  }
}

// The alphabetic property leaves out digits, so the number categories are added: 0x0663, an
// Arabic-Indic digit, and 0x00B2, a superscript two, both count.
bool is_alphanumeric(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// These scripts are written without spaces between words, so their letters must not call for one
// although they are alphabetic.
bool is_ideographic_or_kana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

// True when no character before the caret could call for a space: the text is empty, can't be
// decoded, or begins with white space or a closing mark, as ", then" does.
bool starts_without_gap_question(std::string_view text) {
  if (text.empty()) return true;
  const auto c = base::decode_utf8_char(text);
  return !c || base::is_white_space(c->value) || is_closing_mark(c->value);
}

struct CaretRequest {
  std::uint32_t target;
  base::Sender<char32_t> reply;
};

// The process-wide caret-character service. This platform can't read the
// character before another application's caret, so every answer is unknown.
const base::Sender<CaretRequest>& caret_service() {
  // The thread owns the receiving end and ends when this sender goes at exit.
  static const base::Sender<CaretRequest> sender = [] {
    // Runs once, at the first use of the static. The receiver moves into the detached thread,
    // whose loop ends when recv gives nothing more.
    auto [tx, rx] = base::channel<CaretRequest>();
    std::thread([rx = std::move(rx)]() mutable {
      while (auto request = rx.recv()) request->reply.send(kUnknown);
    }).detach();
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(tx);
  }();
  return sender;
}

}  // namespace

// The view points into the caller's text or into the string held by `text`, so it must not outlive
// either.
std::string_view view_of(const SpacedText& text) {
  if (const auto* view = std::get_if<std::string_view>(&text)) return *view;
  return std::get<std::string>(text);
}

bool wants_space_after(char32_t c) {
  // Shortcut for ASCII letters and digits, which the classes below would answer the same way
  // without the table lookups.
  if (c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))) {
    return true;
  }
  const bool alnum = is_alphanumeric(c);
  if (alnum && !is_ideographic_or_kana(c)) return true;
  if (!alnum && is_closing_mark(c)) return true;
  // Emoji and symbols count like words. 0xFE0F is the variation selector that can follow an emoji,
  // and it is then the last code point before the caret.
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0xFE0F;
}

SpacedText space_for_caret(char32_t before_caret, std::string_view text) {
  // The unknown value is ruled out before wants_space_after, which classifies real characters
  // only.
  if (starts_without_gap_question(text) || before_caret == kUnknown || !wants_space_after(before_caret)) {
    return text;
  }
  std::string spaced;
  spaced.reserve(text.size() + 1);
  spaced.push_back(' ');
  spaced.append(text);
  return spaced;
}

SpacedText smart_spacing(std::uint32_t target, std::string_view text) {
  // Checked before the service is asked, so that such a text doesn't wait for an answer that can't
  // change it.
  if (starts_without_gap_question(text)) return text;
  auto [reply_tx, reply_rx] = base::channel<char32_t>();
  if (!caret_service().send(CaretRequest{target, std::move(reply_tx)})) return text;
  auto reply = reply_rx.recv_for(kCaretWait);
  if (!reply) return text;
  return space_for_caret(*reply, text);
}

}  // namespace talvo::paste
