#include "kelp/text/segment.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>

#include "kelp/text/span.h"
#include "kelp/text/wipe.h"

namespace kelp::text {

namespace {

// The buffers of texts gone, each all zeros: a few, so that the texts alive at once (a
// layout inside another's build) each find one, and none longer than a label or a
// short paragraph, so that a huge text passing once leaves nothing behind.
struct SpareBuffers {
  std::vector<char16_t> units;
  std::vector<std::uint32_t> to_byte;
};
constexpr std::size_t kSpareCount = 2;
constexpr std::size_t kSpareUnits = 1024;
thread_local std::array<SpareBuffers, kSpareCount> spare_buffers;
thread_local std::size_t spare_count = 0;

}  // namespace

Utf16Text::Utf16Text(std::string_view text) {
  if (spare_count > 0) {
    SpareBuffers& spare = spare_buffers[--spare_count];
    units_ = std::move(spare.units);
    to_byte_ = std::move(spare.to_byte);
  }
  // No more units than bytes: the reserve is the only allocation, and none on a spare
  // that holds the text.
  units_.reserve(text.size());
  to_byte_.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    auto at = static_cast<std::uint32_t>(i);
    char32_t c = next_code_point(text, i);
    if (c >= 0x10000) {
      units_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      to_byte_.push_back(at);
      to_byte_.push_back(at);
    } else {
      units_.push_back(static_cast<char16_t>(c));
      to_byte_.push_back(at);
    }
  }
  to_byte_.push_back(static_cast<std::uint32_t>(text.size()));
}

Utf16Text::~Utf16Text() {
  // Only the units written may hold the text: those past them were never written or
  // were wiped when the text before gave the buffer back.
  wipe_bytes(units_.data(), units_.size() * sizeof(char16_t));
  if (spare_count < kSpareCount && units_.capacity() <= kSpareUnits) {
    units_.clear();
    to_byte_.clear();
    spare_buffers[spare_count++] = {.units = std::move(units_), .to_byte = std::move(to_byte_)};
  }
}

namespace {

// Creating a break iterator loads and compiles ICU's rules, which took a third of
// a cold label layout; each thread keeps one iterator per kind (over the root
// locale, the only one segmented with) and hands it each text in turn.
icu::BreakIterator* thread_iterator(Boundary kind) {
  thread_local std::unique_ptr<icu::BreakIterator> grapheme, line, word;
  std::unique_ptr<icu::BreakIterator>& slot =
      kind == Boundary::grapheme ? grapheme : (kind == Boundary::line ? line : word);
  if (slot == nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& root = icu::Locale::getRoot();
    switch (kind) {
      case Boundary::grapheme: slot.reset(icu::BreakIterator::createCharacterInstance(root, status)); break;
      case Boundary::line: slot.reset(icu::BreakIterator::createLineInstance(root, status)); break;
      case Boundary::word: slot.reset(icu::BreakIterator::createWordInstance(root, status)); break;
    }
    if (U_FAILURE(status)) slot.reset();
  }
  return slot.get();
}

// Points a kept iterator at an empty text, so that it holds no reference to a
// buffer that is about to be wiped and freed.
void detach(icu::BreakIterator& it) {
  static const char16_t empty[1] = {0};
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  utext_openUChars(&ut, empty, 0, &status);
  it.setText(&ut, status);
  utext_close(&ut);
}

}  // namespace

std::vector<std::uint32_t> boundaries(const Utf16Text& text, Boundary kind) {
  std::vector<std::uint32_t> out;
  boundaries(text, kind, out);
  return out;
}

void boundaries(const Utf16Text& text, Boundary kind, std::vector<std::uint32_t>& out) {
  out.clear();
  // At most one boundary a code unit, and the end; the list lives only while a layout is built.
  out.reserve(static_cast<std::size_t>(text.size()) + 1);
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;  // on the stack: opening it allocates nothing
  utext_openUChars(&ut, text.data(), text.size(), &status);
  icu::BreakIterator* it = thread_iterator(kind);
  if (it != nullptr && U_SUCCESS(status)) {
    it->setText(&ut, status);
    if (U_SUCCESS(status)) {
      for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
        std::uint32_t byte = text.byte_at(std::clamp(b, 0, text.size()));
        // A boundary inside a surrogate pair maps to the code point's start; keep it once.
        if (out.empty() || out.back() != byte) out.push_back(byte);
      }
    }
    detach(*it);
  }
  utext_close(&ut);
  if (out.empty()) out = {0, text.byte_at(text.size())};
}

std::vector<std::uint32_t> secret_line_boundaries(std::string_view text) {
  std::vector<std::uint32_t> out = {0};
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] == ' ' || text[i] == '\n') && text[i + 1] != ' ') out.push_back(static_cast<std::uint32_t>(i + 1));
  }
  if (out.back() != text.size()) out.push_back(static_cast<std::uint32_t>(text.size()));
  return out;
}

}  // namespace kelp::text
