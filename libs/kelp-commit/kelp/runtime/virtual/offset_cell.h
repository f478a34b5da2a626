#pragma once
// The prefix offsets of a list's rows, rebuilt lazily behind read access. Any
// number of readers may hold the values; rebuilding while one does would pull
// the values out from under it, so it stops the program instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/fatal.h"

namespace kelp::runtime::virtual_list {

class OffsetCell {
 public:
  // Shared read access to the offsets; released when it goes out of scope.
  class Read {
   public:
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    ~Read() { --cell_->readers_; }

    std::span<const float> values() const { return cell_->values_; }
    std::size_t size() const { return cell_->values_.size(); }
    // Offset i; an index past the table is a broken invariant of the caller.
    float operator[](std::size_t i) const;

   private:
    friend class OffsetCell;
    explicit Read(const OffsetCell* cell) : cell_(cell) { ++cell_->readers_; }
    const OffsetCell* cell_;
  };

  OffsetCell() = default;
  // A copy carries the values, never the readers of the original.
  OffsetCell(const OffsetCell& other) : values_(other.values_) {}
  OffsetCell(OffsetCell&& other) noexcept : values_(std::move(other.values_)) {}
  OffsetCell& operator=(const OffsetCell& other) {
    writable() = other.values_;
    return *this;
  }
  OffsetCell& operator=(OffsetCell&& other) noexcept {
    if (readers_ != 0) base::fatal("already borrowed");
    values_ = std::move(other.values_);
    return *this;
  }

  Read read() const { return Read(this); }
  std::size_t size() const { return values_.size(); }
  std::uint32_t readers() const { return readers_; }

  // The values to rebuild; there must be no reader.
  std::vector<float>& writable() const {
    if (readers_ != 0) base::fatal("already borrowed");
    return values_;
  }

 private:
  mutable std::vector<float> values_;
  mutable std::uint32_t readers_ = 0;
};

}  // namespace kelp::runtime::virtual_list
