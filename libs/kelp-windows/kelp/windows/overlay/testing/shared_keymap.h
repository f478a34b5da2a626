#pragma once
// A keymap in the text form a compositor shares, in a descriptor of its own,
// as the seat's keyboard receives it.

#include <cstdint>
#include <string>

#include "base/unique_fd.h"

namespace kelp::windows::overlay::testing {

// The descriptor's file offset is left at the end of the text, where another
// reader of a shared descriptor may have left it: only a reader that maps or
// reads from offset 0 finds the keymap.
struct SharedKeymap {
  int fd = -1;
  std::uint32_t size = 0;  // the text and its closing NUL

  explicit SharedKeymap(std::string text);
  ~SharedKeymap();
  SharedKeymap(const SharedKeymap&) = delete;
  SharedKeymap& operator=(const SharedKeymap&) = delete;

  // A US layout as a compositor would describe it.
  static std::string us();
  // Hands the descriptor over; the keyboard closes it.
  base::UniqueFd take();
};

}  // namespace kelp::windows::overlay::testing
