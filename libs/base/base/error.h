#pragma once
// The one error type of the project: a sentence for the user (or a lower-case
// phrase from a lower layer) with an optional chain of causes. Kinds that
// callers act on are carried as typed values and found by type, never by text.

#include <concepts>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace base {

// A kind of error that callers recognise: a value with the text it shows.
template <class K>
concept ErrorKind = std::copy_constructible<K> && requires(const K& k) {
  { k.message() } -> std::convertible_to<std::string>;
};

class Error {
 public:
  explicit Error(std::string text);

  // An error whose outermost layer carries the kind `kind`; its text is kind.message().
  template <ErrorKind K>
  static Error of(K kind) {
    std::string text = kind.message();
    return Error(std::move(text), std::make_shared<const K>(std::move(kind)), &typeid(K), nullptr);
  }

  // This error becomes the cause of a new outermost layer with `text`.
  [[nodiscard]] Error context(std::string text) const&;
  [[nodiscard]] Error context(std::string text) &&;

  // The outermost text: what a user is shown.
  const std::string& message() const { return head_->text; }
  // The outermost text followed by each cause after ": ", on one line.
  std::string full() const;
  // The outermost text, then "Caused by:" and the causes on their own lines.
  std::string debug() const;
  // The texts of the causes, outermost first (the error's own text excluded).
  std::vector<std::string> causes() const;

  // The first layer, outermost first, that carries a kind of type K.
  template <class K>
  const K* find() const {
    for (const Layer* layer = head_.get(); layer != nullptr; layer = layer->cause.get()) {
      if (layer->kind_type != nullptr && *layer->kind_type == typeid(K)) {
        return static_cast<const K*>(layer->kind.get());
      }
    }
    return nullptr;
  }
  template <class K>
  bool is() const {
    return find<K>() != nullptr;
  }

 private:
  struct Layer {
    std::string text;
    std::shared_ptr<const void> kind;
    const std::type_info* kind_type = nullptr;
    std::shared_ptr<const Layer> cause;
  };

  Error(std::string text, std::shared_ptr<const void> kind, const std::type_info* type,
        std::shared_ptr<const Layer> cause);

  std::shared_ptr<const Layer> head_;
};

// The error result of a function returning std::expected<T, Error>, written
// `return base::fail("...")`.
inline std::unexpected<Error> fail(std::string_view text) { return std::unexpected(Error(std::string(text))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace base
