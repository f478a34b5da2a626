#pragma once
// The controller's home on the UI thread: one cell shared by the main
// window, the pill and the loop that drives them. A borrow lasts one call;
// changing the controller needs the only borrow, so a call that reached the
// controller again while it is being changed stops the program instead of
// seeing it half changed.

#include <cstdint>
#include <utility>

#include "base/fatal.h"
#include "main/controller/controller.h"

namespace talvo::main::controller {

class ControllerCell {
 public:
  explicit ControllerCell(ControllerParts parts) : controller_(std::move(parts)) {}
  ControllerCell(const ControllerCell&) = delete;
  ControllerCell& operator=(const ControllerCell&) = delete;

  // A shared borrow: any number at once, none while a change runs.
  class Read {
   public:
    explicit Read(const ControllerCell& cell) : cell_(cell) {
      if (cell_.writing_) base::fatal("already mutably borrowed");
      ++cell_.readers_;
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    ~Read() { --cell_.readers_; }
    const Controller& operator*() const { return cell_.controller_; }
    const Controller* operator->() const { return &cell_.controller_; }

   private:
    const ControllerCell& cell_;
  };

  // The only borrow while it lasts.
  class Write {
   public:
    explicit Write(ControllerCell& cell) : cell_(cell) {
      if (cell_.writing_ || cell_.readers_ != 0) base::fatal("already borrowed");
      cell_.writing_ = true;
    }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    ~Write() { cell_.writing_ = false; }
    Controller& operator*() const { return cell_.controller_; }
    Controller* operator->() const { return &cell_.controller_; }

   private:
    ControllerCell& cell_;
  };

  Read borrow() const { return Read(*this); }
  Write borrow_mut() { return Write(*this); }

 private:
  Controller controller_;
  mutable std::uint32_t readers_ = 0;
  bool writing_ = false;
};

}  // namespace talvo::main::controller
