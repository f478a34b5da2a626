/*
 * Decodes, classifies, lower-cases and segments text that may hold malformed UTF-8. The scanning
 * loops go through decode_at, which yields a size of at least one byte, so they make progress and
 * keep stray bytes. ICU does the case mapping and finds word boundaries, using objects kept per
 * thread. Word segments from ICU are then split further by add_segment, so that scripts written
 * without spaces give one word per character.
 */
#include "api/snippet_model/unicode_text.h"

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "base/fatal.h"
#include "base/utf8.h"

namespace api::snippet_model {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};
struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Opening a break iterator loads its rules, so each thread keeps one.
UBreakIterator* word_iterator() {
  // The iterator also holds the text being scanned, so threads must not share it. The thread keeps
  // ownership; callers must not close the pointer.
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
    if (U_FAILURE(status)) base::fatal("could not open the Unicode word break iterator");
    return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(it);
  }();
  return iterator.get();
}

// Kept open per thread and owned by it, like the word iterator.
UCaseMap* root_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &status);
    if (U_FAILURE(status)) base::fatal("could not open the Unicode case map");
    return std::unique_ptr<UCaseMap, CaseMapCloser>(m);
  }();
  return map.get();
}

// Appends the lower-cased run to out. The run must be well-formed UTF-8; to_lower cuts the text at
// stray bytes to ensure this.
void lower_valid_utf8(std::string& out, std::string_view run) {
  if (run.empty()) return;
  std::size_t start = out.size();
  // Lower-casing grows a text by at most a factor of three.
  std::size_t capacity = run.size() * 3 + 16;
  // ICU writes straight into the string, so it is first made large enough and later cut to the
  // length written. A run of 4 bytes gets 28 bytes of room.
  out.resize(start + capacity);
  UErrorCode status = U_ZERO_ERROR;
  int32_t written =
      ucasemap_utf8ToLower(root_case_map(), out.data() + start, static_cast<int32_t>(capacity),
                           run.data(), static_cast<int32_t>(run.size()), &status);
  // On overflow ICU returns the length it needs, so one retry at that size is enough. The status
  // has to be reset first, because ICU functions do nothing when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(start + static_cast<std::size_t>(written));
    status = U_ZERO_ERROR;
    written = ucasemap_utf8ToLower(root_case_map(), out.data() + start, written, run.data(),
                                   static_cast<int32_t>(run.size()), &status);
  }
  if (U_FAILURE(status)) {
    // Keep the text rather than lose it.
    out.resize(start);
    out.append(run);
    return;
  }
  out.resize(start + static_cast<std::size_t>(written));
}

// ICU joins runs of ideographs, kana and South-East Asian letters into
// dictionary words; the plain word boundaries break before each of those
// characters (keeping combining marks and format characters with it).
bool breaks_before_each(char32_t c) {
  // Katakana has a word break class of its own, so it is not matched here and "カタカナ" stays one
  // word, while Han and hiragana characters are split. ASCII is ruled out first without a property
  // lookup.
  return c > 0x7F && c <= 0x10FFFF &&
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK) == U_WB_OTHER &&
         is_alphanumeric(c);
}

// Combining marks, format characters and the zero width joiner belong to the character before
// them.
bool attaches_to_previous(char32_t c) {
  if (c < 0x80 || c > 0x10FFFF) return false;
  const int32_t wb = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK);
  return wb == U_WB_EXTEND || wb == U_WB_FORMAT || wb == U_WB_ZWJ;
}

// Segments of spaces or punctuation alone are dropped here, so each span that is stored holds a
// letter or number.
void push_if_word(std::vector<WordSpan>& words, std::string_view text, std::size_t begin,
                  std::size_t end) {
  if (end > begin && has_alphanumeric(text.substr(begin, end - begin)))
    words.push_back({begin, end});
}

// Splits one ICU segment, [begin, end), into words. For "中文" in one segment of 6 bytes, the first
// character opens a single piece at 0, the second closes it as [0, 3) and opens the next, and the
// final call stores [3, 6).
void add_segment(std::vector<WordSpan>& words, std::string_view text, std::size_t begin,
                 std::size_t end) {
  std::size_t piece = begin;
  bool piece_is_single = false;
  for (std::size_t i = begin; i < end;) {
    const Scalar s = decode_at(text, i);
    if (i > piece && breaks_before_each(s.value)) {
      push_if_word(words, text, piece, i);
      piece = i;
      // A single-character piece ends at the next character that does not attach to it, and an
      // ordinary piece starts there.
      piece_is_single = true;
    } else if (i > piece && piece_is_single && !attaches_to_previous(s.value)) {
      push_if_word(words, text, piece, i);
      piece = i;
      piece_is_single = false;
    } else if (i == piece) {
      // The first character of the segment decides which kind of piece is open.
      piece_is_single = breaks_before_each(s.value);
    }
    i += s.size;
  }
  push_if_word(words, text, piece, end);
}

}  // namespace

Scalar decode_at(std::string_view text, std::size_t offset) {
  const auto c = base::decode_utf8_char(text.substr(offset));
  // A size of 1 lets the caller step over the bad byte and try again at the next one.
  if (!c) return {invalid_scalar, offset, 1};
  return {c->value, offset, c->size};
}

std::vector<Scalar> decode_utf8(std::string_view text) {
  std::vector<Scalar> out;
  // Each character takes at least one byte, so the byte count is enough room.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    Scalar s = decode_at(text, i);
    out.push_back(s);
    i += s.size;
  }
  return out;
}

Scalar last_scalar(std::string_view text) {
  if (text.empty()) return {invalid_scalar, 0, 0};
  const std::size_t n = text.size();
  // Step back over at most three continuation bytes to a lead byte whose
  // character ends exactly at the end; otherwise the last byte stands alone.
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    const std::size_t start = n - back;
    const auto b = static_cast<unsigned char>(text[start]);
    // The fourth byte back must be a lead byte, as UTF-8 characters have at most four bytes.
    if (back < 4 && is_continuation(b)) continue;
    Scalar s = decode_at(text, start);
    // The size check rejects a character that ends too early: in "a\x80" the search reaches 'a',
    // which has size 1 and not 2, so the last byte is returned alone.
    if (s.value != invalid_scalar && s.size == back) return s;
    break;
  }
  return {invalid_scalar, n - 1, 1};
}

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_alphanumeric(char32_t c) {
  // Setting bit 0x20 maps 'A' to 'Z' onto 'a' to 'z', so one range test covers both cases.
  if (c < 0x80) return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c > 0x10FFFF) return false;
  const auto cp = static_cast<UChar32>(c);
  // Alphabetic does not cover digits or signs such as U+00BD, so the number categories are tested
  // as well.
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool has_alphanumeric(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    Scalar s = decode_at(text, i);
    if (is_alphanumeric(s.value)) return true;
    i += s.size;
  }
  return false;
}

// Cuts the text into well-formed runs at each stray byte and lowers every run separately. A run
// that is pure ASCII is handled here without calling ICU.
std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;
  bool ascii = true;
  for (std::size_t i = 0; i < text.size();) {
    Scalar s = decode_at(text, i);
    if (s.value == invalid_scalar) {
      // Lower the well-formed text before the stray byte, then keep the byte.
      std::string_view run = text.substr(run_start, i - run_start);
      if (ascii) {
        for (char ch : run)
          out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch | 0x20) : ch);
      } else {
        lower_valid_utf8(out, run);
      }
      out.push_back(text[i]);
      // The next run starts after the stray byte and counts as ASCII until a larger character
      // turns up.
      run_start = i + 1;
      ascii = true;
    } else if (s.value >= 0x80) {
      ascii = false;
    }
    i += s.size;
  }
  // The last run, which is the whole text when no stray byte was found.
  std::string_view run = text.substr(run_start);
  if (ascii) {
    for (char ch : run) out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch | 0x20) : ch);
  } else {
    lower_valid_utf8(out, run);
  }
  return out;
}

std::string join_white_space_runs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    Scalar s = decode_at(text, i);
    if (is_white_space(s.value)) {
      // A space is owed only once something has been written, which trims the start. It is written
      // just before the next character, so white space at the end leaves nothing.
      pending_space = !out.empty();
    } else {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      out.append(text.substr(s.offset, s.size));
    }
    i += s.size;
  }
  return out;
}

std::vector<WordSpan> find_words(std::string_view text) {
  std::vector<WordSpan> words;
  if (text.empty()) return words;
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) base::fatal("could not open a UTF-8 text for word segmentation");
  UBreakIterator* it = word_iterator();
  ubrk_setUText(it, ut, &status);
  if (U_FAILURE(status)) base::fatal("could not segment a text into words");
  std::size_t previous = 0;
  for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) {
    // Boundaries are byte offsets here because the text was opened as UTF-8. They are held within
    // the text, and one that does not advance is skipped, so segments are never empty.
    const auto boundary = std::min(static_cast<std::size_t>(b), text.size());
    if (boundary <= previous) continue;
    add_segment(words, text, previous, boundary);
    previous = boundary;
  }
  // Bytes after the last reported boundary still form a segment.
  if (previous < text.size()) add_segment(words, text, previous, text.size());
  // Leave the iterator pointing at nothing that outlives this call.
  static const UChar empty[1] = {0};
  // The iterator outlives this call while ut and the caller's bytes may not, so it is moved to the
  // static empty text before ut is closed.
  ubrk_setText(it, empty, 0, &status);
  utext_close(ut);
  return words;
}

}  // namespace api::snippet_model
