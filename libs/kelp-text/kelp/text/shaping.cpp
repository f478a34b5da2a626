#include "kelp/text/shaping.h"

#include <hb.h>

#include <cstring>

#include "kelp/text/collection.h"
#include "kelp/text/wipe.h"

namespace kelp::text {

namespace {

// Creating a buffer and growing its arrays again for each short label adds up:
// each thread keeps one buffer for the texts that are neither secret nor long
// (whose arrays it would keep), lent to one build at a time.
constexpr std::size_t kLentBufferBytes = 4096;

struct LentBuffer {
  hb_buffer_t* buf = hb_buffer_create();
  bool lent = false;
  LentBuffer() = default;
  LentBuffer(const LentBuffer&) = delete;
  LentBuffer& operator=(const LentBuffer&) = delete;
  ~LentBuffer() { hb_buffer_destroy(buf); }
};

LentBuffer& thread_buffer() {
  thread_local LentBuffer buffer;
  return buffer;
}

}  // namespace

ShapeBuffer::ShapeBuffer(bool secret, std::size_t text_bytes) : secret_(secret) {
  LentBuffer& lent = thread_buffer();
  borrowed_ = !secret_ && text_bytes <= kLentBufferBytes && !lent.lent;
  if (borrowed_) {
    lent.lent = true;
    buf_ = lent.buf;
    hb_buffer_clear_contents(buf_);
    return;
  }
  buf_ = hb_buffer_create();
  if (!secret_) return;
  // Normalisation and multiple substitutions may grow a text; eight glyphs a byte is far
  // more than any font asks.
  capacity_ = static_cast<unsigned>(8 * text_bytes + 64);
  hb_buffer_pre_allocate(buf_, capacity_);
  hb_buffer_set_length(buf_, capacity_);
  arrays_ = hb_buffer_get_glyph_infos(buf_, nullptr);
  hb_buffer_clear_contents(buf_);
}

ShapeBuffer::~ShapeBuffer() {
  if (borrowed_) {
    hb_buffer_clear_contents(buf_);
    thread_buffer().lent = false;
    return;
  }
  wipe();
  hb_buffer_destroy(buf_);
}

void ShapeBuffer::wipe() {
  if (!secret_) return;
  hb_buffer_clear_contents(buf_);
  // The buffer keeps up to five code points on each side of the shaped item as context,
  // and emptying it only forgets their count: overwrite them with an all-zero text.
  static constexpr std::uint32_t zeros[16] = {};
  hb_buffer_add_utf32(buf_, zeros, 16, 8, 0);
  hb_buffer_clear_contents(buf_);
  // Growing the length zero-fills the new slots; then both arrays are cleared by hand,
  // whatever the buffer's content type says.
  hb_buffer_set_length(buf_, capacity_);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf_, &n);
  wipe_bytes(info, n * sizeof(hb_glyph_info_t));
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf_, &n);
  if (pos) wipe_bytes(pos, n * sizeof(hb_glyph_position_t));
  hb_buffer_clear_contents(buf_);
}

bool ShapeBuffer::moved() const {
  if (!secret_) return false;
  return hb_buffer_get_glyph_infos(buf_, nullptr) != arrays_;
}

namespace {

hb_bool_t nominal_glyph(hb_font_t*, void* data, hb_codepoint_t u, hb_codepoint_t* glyph, void*) {
  auto g = static_cast<const Face*>(data)->glyph_uncached(u);
  if (!g) return false;
  *glyph = *g;
  return true;
}

unsigned nominal_glyphs(hb_font_t*, void* data, unsigned count, const hb_codepoint_t* first_unicode,
                        unsigned unicode_stride, hb_codepoint_t* first_glyph, unsigned glyph_stride, void*) {
  const auto* face = static_cast<const Face*>(data);
  for (unsigned i = 0; i < count; ++i) {
    auto g = face->glyph_uncached(*first_unicode);
    if (!g) return i;
    *first_glyph = *g;
    first_unicode = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(first_unicode) + unicode_stride);
    first_glyph = reinterpret_cast<hb_codepoint_t*>(reinterpret_cast<char*>(first_glyph) + glyph_stride);
  }
  return count;
}

hb_bool_t variation_glyph(hb_font_t*, void* data, hb_codepoint_t u, hb_codepoint_t selector, hb_codepoint_t* glyph,
                          void*) {
  auto g = static_cast<const Face*>(data)->variation_glyph_uncached(u, selector);
  if (!g) return false;
  *glyph = *g;
  return true;
}

hb_font_funcs_t* secret_funcs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(f, nominal_glyph, nullptr, nullptr);
    hb_font_funcs_set_nominal_glyphs_func(f, nominal_glyphs, nullptr, nullptr);
    hb_font_funcs_set_variation_glyph_func(f, variation_glyph, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

SecretFont::SecretFont(const Face& face) : font_(hb_font_create_sub_font(face.hb())) {
  hb_font_set_funcs(font_, secret_funcs(), const_cast<Face*>(&face), nullptr);
}

SecretFont::~SecretFont() { hb_font_destroy(font_); }

}  // namespace kelp::text
