#include "paste/smart_spacing.h"

#include <unicode/uchar.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/channel.h"

namespace talvo::paste {
namespace {

constexpr char32_t kUnknown = 0xFFFFFFFF;
constexpr auto kCaretWait = std::chrono::milliseconds(150);

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_closing_mark(char32_t c) {
  switch (c) {
    case U'!': case U'%': case U')': case U',': case U'.': case U':': case U';': case U'?':
    case U']': case U'}': case 0x2019: case 0x201D: case 0x2026: case 0xBB:
      return true;
    default:
      return false;
  }
}

bool is_alphanumeric(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_ideographic_or_kana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

// The first character of a non-empty text; none when it is not valid UTF-8.
std::optional<char32_t> first_char(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || len > s.size()) return std::nullopt;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

bool starts_without_gap_question(std::string_view text) {
  if (text.empty()) return true;
  const auto c = first_char(text);
  return !c || is_white_space(*c) || is_closing_mark(*c);
}

struct CaretRequest {
  std::uint32_t target;
  base::Sender<char32_t> reply;
};

// The process-wide caret-character service. This platform can't read the
// character before another application's caret, so every answer is unknown.
const base::Sender<CaretRequest>& caret_service() {
  static std::once_flag started;
  static base::Sender<CaretRequest>* sender = nullptr;
  std::call_once(started, [] {
    auto [tx, rx] = base::channel<CaretRequest>();
    sender = new base::Sender<CaretRequest>(std::move(tx));  // lives until the process exits
    std::thread([rx = std::move(rx)]() mutable {
      while (auto request = rx.recv()) request->reply.send(kUnknown);
    }).detach();
  });
  return *sender;
}

}  // namespace

std::string_view view_of(const SpacedText& text) {
  if (const auto* view = std::get_if<std::string_view>(&text)) return *view;
  return std::get<std::string>(text);
}

bool wants_space_after(char32_t c) {
  if (c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))) {
    return true;
  }
  const bool alnum = is_alphanumeric(c);
  if (alnum && !is_ideographic_or_kana(c)) return true;
  if (!alnum && is_closing_mark(c)) return true;
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0xFE0F;
}

SpacedText space_for_caret(char32_t before_caret, std::string_view text) {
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
  if (starts_without_gap_question(text)) return text;
  auto [reply_tx, reply_rx] = base::channel<char32_t>();
  if (!caret_service().send(CaretRequest{target, std::move(reply_tx)})) return text;
  auto reply = reply_rx.recv_for(kCaretWait);
  if (!reply) return text;
  return space_for_caret(*reply, text);
}

}  // namespace talvo::paste
