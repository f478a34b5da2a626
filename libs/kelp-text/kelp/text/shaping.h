#pragma once
// The HarfBuzz objects one paragraph build shapes with. HarfBuzz keeps its own copies of
// the text it shapes (the buffer's code points and context, the character-map cache of a
// face); for a secret text those copies must never outlive the build unwiped.

#include <cstddef>
#include <cstdint>

struct hb_buffer_t;
struct hb_font_t;

namespace kelp::text {

class Face;

// A shaping buffer. A secret one is allocated up front, large enough that shaping never
// has to move it (a move would leave a copy behind in freed memory), and its arrays and
// context are zeroed after every shaping and before it is destroyed. Any other text up
// to 4 KB borrows its thread's buffer.
class ShapeBuffer {
 public:
  ShapeBuffer(bool secret, std::size_t text_bytes);
  ~ShapeBuffer();
  ShapeBuffer(const ShapeBuffer&) = delete;
  ShapeBuffer& operator=(const ShapeBuffer&) = delete;

  hb_buffer_t* get() const { return buf_; }
  bool secret() const { return secret_; }
  // Glyph slots allocated for a secret buffer.
  unsigned capacity() const { return capacity_; }
  // Zeroes every slot and the context, and empties the buffer (secret buffers only).
  void wipe();
  // Whether HarfBuzz had to reallocate the arrays after they were set up.
  bool moved() const;

 private:
  hb_buffer_t* buf_ = nullptr;
  bool secret_ = false;
  bool borrowed_ = false;  // the thread's buffer, given back when done
  unsigned capacity_ = 0;
  const void* arrays_ = nullptr;
};

// A font for shaping a secret text: a child of the face's font whose character map is
// read by kelp (no cache), while glyph metrics and layout tables come from the parent.
// Create it after the parent's variations are set: it copies them.
class SecretFont {
 public:
  explicit SecretFont(const Face& face);
  ~SecretFont();
  SecretFont(const SecretFont&) = delete;
  SecretFont& operator=(const SecretFont&) = delete;
  hb_font_t* get() const { return font_; }

 private:
  hb_font_t* font_ = nullptr;
};

}  // namespace kelp::text
