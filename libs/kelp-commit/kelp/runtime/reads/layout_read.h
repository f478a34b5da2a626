#pragma once
// Layout reads: a view or handler reads the rectangle of an element by key path from
// the answers of the previous pass and registers the read; after each commit the
// runtime answers every registered read again and runs the view once more when an
// answer changed, so the view sees the rectangles it depends on in the same frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/el/handler_args.h"
#include "kelp/el/shared_fn.h"
#include "kelp_layout/keys/node_key.h"

namespace kelp::runtime {

// An element's rectangle in points, or nothing when no element answers.
using Answer = std::optional<el::Rect>;

// Registering it keeps the selection rectangles current; its answer is always absent.
inline constexpr std::string_view kSelectionKey{"\x01selection", 10};
// Put before a key path: the answer is in window coordinates, scrolled as shown.
inline constexpr std::string_view kWindowPrefix{"\x01window:", 8};

// Changed when the presence differs or any value moved by more than 0.5.
struct Tolerance {
  bool operator==(const Tolerance&) const = default;
};
// Whether two rectangles count as equal, as a plain function and its data.
struct PlainCompare {
  bool (*fn)(const void* data, const el::Rect& before, const el::Rect& after) = nullptr;
  const void* data = nullptr;
  bool operator==(const PlainCompare&) const = default;
};
using SharedCompare = el::SharedFn<bool(const el::Rect& before, const el::Rect& after)>;
using ReadCompare = std::variant<Tolerance, PlainCompare, SharedCompare>;

struct LayoutRead {
  ReadCompare compare;
  std::string key;
  std::uint64_t tag = 0;  // the registering side's, carried unchanged

  bool changed(const Answer& before, const Answer& after) const;
  // The same key and comparison: merging keeps one of them.
  bool same(const LayoutRead& other) const;
  // Appends unless the list holds a read of the same key and comparison.
  static void merge(std::vector<LayoutRead>& list, std::string_view key, ReadCompare compare, std::uint64_t tag);
};

using AnswerMap = std::unordered_map<std::string, Answer, kelp_layout::NodeKeyHash, std::equal_to<>>;
using SelectionRects = std::shared_ptr<const std::vector<el::Rect>>;

// Whether two rectangles differ by more than 0.5 in any value.
bool moved(const el::Rect& a, const el::Rect& b);
// Whether two rectangle lists differ in count or by more than 0.5 at any position.
bool rects_moved(const std::vector<el::Rect>& a, const std::vector<el::Rect>& b);

// The runtime's reads, their answers and the selection rectangles.
struct LayoutReads {
  std::vector<LayoutRead> reads;  // answered last
  AnswerMap answers;
  // Replaced as a whole, never changed in place: contexts hold the previous list.
  SelectionRects selection_rects = std::make_shared<const std::vector<el::Rect>>();

  // Removes the answers that no registered read names.
  void drop_unread();
};

}  // namespace kelp::runtime
