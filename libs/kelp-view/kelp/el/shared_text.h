#pragma once
// An immutable text shared by its copies: the value of a mark and the target of a
// link. A field is copied for its element on every build and its links written into
// the display's records, tens of thousands of them in a long document: a copy that
// bumps a count costs a fraction of one that allocates and copies the bytes. The text
// is zero-filled when its last holder lets it go, so that a text that was a secret
// leaves nothing behind in freed memory. The counts are atomic: a state may be copied
// to another thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kelp::el {

class SharedText {
 public:
  SharedText() = default;
  // Implicit, as the string it stands for: records are written with plain strings.
  SharedText(std::string_view text);                                           // NOLINT(google-explicit-constructor)
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT
  SharedText(std::string&& text);                                              // NOLINT

  const std::string& str() const { return held_ ? held_->text : empty_string(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return str(); }    // NOLINT(google-explicit-constructor)
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  const char* data() const { return str().data(); }
  const char* c_str() const { return str().c_str(); }
  // Whether both are copies of one text (or both empty): equal without reading a byte.
  bool same(const SharedText& other) const { return held_ == other.held_; }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.same(b) || a.str() == b.str(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.str() == std::string_view(b); }

 private:
  // The one text of all copies, zero-filled when it goes.
  struct Held {
    std::string text;
    explicit Held(std::string t) : text(std::move(t)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();
  };
  static const std::string& empty_string();

  std::shared_ptr<const Held> held_;  // null: empty
};

}  // namespace kelp::el
