#pragma once
// The display-list build's content hand-over, served by content painting: a node's
// decoration shape, icon and laid-out text become instances at its place in the order.
//
// The build settles boxes, scale, opacity and clip per node (ContentContext); content
// painting reads them as ContentParams and the node as a ContentNode. The frame-wide
// pieces (text context, image placer, device scale) come in a ContentFrame whose
// instance list is the build's.

#include <cstdint>
#include <span>
#include <vector>

#include "base/rc.h"
#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/content.h"
#include "kelp/paint/content.h"
#include "kelp/paint/feed/text_flights.h"
#include "kelp/paint/text_content.h"
#include "kelp/paint/window_images.h"
#include "kelp/text/field_scrolls.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

// The build's per-node settlement as content painting reads it.
paint::ContentParams content_params(const paint::build::ContentContext& context);

class NodeContent final : public paint::build::ContentPainter {
 public:
  NodeContent() = default;
  // `frame.instances` is replaced by the build's list on each call.
  NodeContent(std::span<const commit::FlatNode> nodes, const paint::ContentFrame& frame) { begin(nodes, frame); }

  // Starts a frame over `nodes`; the text record keeps its storage from earlier frames.
  // `window`, whose nodes these are, tells which links show hovered, pressed or focused;
  // without it no link is in a state.
  // `images`, when given, reads the pictures of image elements (and places them through
  // `frame.images`); without it image elements show nothing.
  // `scrolls`, when given, keeps the horizontal scroll of single-line fields from frame
  // to frame; without it no field scrolls.
  // `flights`, when given, are the texts in flight: a flight's target leaves its glyphs
  // to the flight, and a field a text flies from hides its caret, selection and
  // placeholder while the old text still shows.
  void begin(std::span<const commit::FlatNode> nodes, const paint::ContentFrame& frame,
             const window_state::WindowState* window = nullptr, paint::WindowImages* images = nullptr,
             text::FieldScrolls* scrolls = nullptr, const TextFlights* flights = nullptr);

  // The reveal marks of texts that show word by word; none: every text shows whole.
  void read_reveals(const commit::apply::motion::WordSchedules* marks) { reveals_ = marks; }

  void paint(std::size_t node, const paint::build::ContentContext& context,
             std::span<const paint::SelectedRange> selected, std::uint64_t& cached_instances,
             std::vector<draw::Instance>& out) override;

  // A text is kept when it reads nothing of the window's state: no links (whose looks
  // follow hover, press and focus), no edit state, no pills (their pictures are placed
  // afresh), no words still revealing and no text flights in the frame.
  bool keepable(std::size_t node) override;
  paint::build::KeepRule keep_rule() override;
  bool paint_kept(std::size_t node, const paint::build::ContentContext& context,
                  std::span<const paint::SelectedRange> selected, std::uint64_t& cached_instances,
                  std::vector<draw::Instance>& out, paint::build::KeptContent& kept) override;
  bool take_back(paint::build::KeptContent& kept, std::uint64_t& cached_instances) override;

  std::uint32_t glyph_count() const { return glyphs_; }
  bool quantised_raster_used() const { return frame_.quantised_raster_used; }

 private:
  // The node's text as content painting reads it, into the reused record.
  const paint::TextContent* text_of(std::size_t node, const commit::FlatNode& n);
  // The frame values a kept painting was painted with: the device scale and encodings.
  std::uint64_t frame_word() const;
  // The node's reveal marks, when its words are still showing.
  void reveal_of(const commit::FlatNode& n, paint::TextContent& out) const;

  std::span<const commit::FlatNode> nodes_;
  const window_state::WindowState* window_ = nullptr;
  paint::ContentFrame frame_;
  paint::TextContent text_;  // reused from node to node so its lists keep their storage
  paint::WindowImages* images_ = nullptr;
  text::FieldScrolls* scrolls_ = nullptr;
  const TextFlights* flights_ = nullptr;
  const commit::apply::motion::WordSchedules* reveals_ = nullptr;
  std::optional<paint::ContentImage> image_;  // the painted node's picture
  std::uint32_t glyphs_ = 0;
  // The text record, layout and shortening the marks, pills and blocks in `text_` were
  // read from: a text painted again (a field repainted while its caret blinks) reads
  // them again only once the record was replaced. The observer keeps the record from
  // being changed in place.
  struct ReadText {
    base::Weak<el::TextBody> body;
    base::Weak<text::ParaLayout> layout;
    std::optional<paint::Elision> elided;
    const paint::WindowImages* images = nullptr;
  };
  ReadText read_;
  std::uint64_t reads_ = 0;  // names the spans read last
  text::RunColours run_colours_;
  bool read_again(const commit::FlatNode& n) const;
};

}  // namespace kelp::paint::feed
