#pragma once
// A list that copies share until one of them is changed. A shaped run holds its glyphs
// and font coordinates in these, so a paragraph copied from an earlier layout takes its
// runs without copying (or allocating) their glyphs.

#include <cstddef>
#include <utility>
#include <vector>

#include "base/rc.h"

namespace kelp::text {

template <class T>
class SharedList {
 public:
  std::size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T* data() const { return items_ ? items_->data() : nullptr; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  const T& operator[](std::size_t i) const { return (*items_)[i]; }
  const T& back() const { return (*items_)[size() - 1]; }

  // The list to change: this holder's own, copied first when another one shares it.
  std::vector<T>& mut() { return items_.make_mut(); }
  // The list becomes `items`, this holder's own: storage kept from a list dropped before.
  void adopt(std::vector<T>&& items) { items_ = base::Rc<std::vector<T>>::make(std::move(items)); }
  // The list's storage, when this holder was its last; an empty list otherwise. This
  // holder is left empty.
  std::vector<T> take_sole() {
    return base::Rc<std::vector<T>>::into_value(std::move(items_)).value_or(std::vector<T>{});
  }

 private:
  base::Rc<std::vector<T>> items_;
};

}  // namespace kelp::text
