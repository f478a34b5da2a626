#pragma once
// One window's paint: builds its display list from the committed flat nodes and the
// motion store, with content painted through content painting and the effect steps fed
// from the window's state, and builds it again while the requests pending against its
// scroll containers still move them. What reaches the renderer, and what the runtime
// keeps of the frame's loops, is left to the caller.
//
// The frame steps the window's motion scene before; the paint reports whether motion
// still runs or a visible loop needs every frame. Image elements are drawn from the
// window's image atlas, whose changed rows the caller hands on with the frame; their
// pictures are decoded off the frame's thread, and the images' waker (`images()`)
// is called when one is ready.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/index/tree_index.h"
#include "kelp/commit/view_cx.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/feed/effect_feed.h"
#include "kelp/paint/feed/node_content.h"
#include "kelp/paint/feed/observer_events.h"
#include "kelp/paint/feed/since_build.h"
#include "kelp/paint/feed/text_flights.h"
#include "kelp/paint/window_images.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

class WindowPaint {
 public:
  // The first step of a paint: the apply put the committed nodes in the scene, and
  // the scene steps their motion to the motion clock, ends what settled and resolves
  // what is drawn. The window's scrolling steps after it, before `paint`.
  void settle_scene(window_state::WindowState& window);
  // Paints `window`, which has a motion scene settled for this frame, and leaves its
  // paint order and top layer in `tree`; true when the next frames are needed too.
  // `encode_srgb`: the target is sRGB-encoded. `retained` is the renderer's texture
  // table when one is attached. `collect_layout` queues the layout changes of the
  // runtime's watchers: it runs after the scroll-edge events and before the drawn
  // places and visibility, so that the input pass hears them in that order.
  bool paint(window_state::WindowState& window, const WindowFrame& frame, commit::index::TreeIndex& tree,
             bool encode_srgb, std::unordered_map<std::uint64_t, std::uint64_t>* retained,
             const std::function<void()>& collect_layout);

  // The scroll states the window's commit keeps; none: no container scrolls.
  void read_scrolls(commit::ScrollStates* states) { scrolls_ = states; }
  // The requests to bring an element to its place in its scroll container that the
  // commit keeps pending: each paint settles them against what it drew, moving their
  // containers and drawing again (at most four builds), and drops those it settled.
  void settle_pending(std::vector<runtime::scroll_requests::ScrollRequest>* pending) { pending_ = pending; }
  // Where each paint leaves what the next commit's apply reads of it; none: nowhere.
  void write_last_paint(commit::apply::LastPaint* out) { last_paint_ = out; }
  // The reveal marks the commit schedules for texts that show word by word: content
  // painting fades each word in from its start, and each paint clears the marks whose
  // words have all shown. None: no text reveals.
  void read_reveals(commit::apply::motion::WordSchedules* marks) {
    reveals_ = marks;
    content_.read_reveals(marks);
  }
  // Why the last paint asked for more frames (`paint::pass::anim_why` bits); 0: it did
  // not, or only for the events it queued.
  std::uint16_t anim_why() const { return anim_why_; }
  // While on, each paint lists the icon glyphs it draws with a one-texel apron, so that a
  // picture made from the display list can take them at their true size.
  void mark_glyphs(bool on);
  // The last paint's list; none while marking is off.
  const std::vector<paint::FilteredFootprint>* marked_glyphs() const {
    return marked_glyphs_ ? &*marked_glyphs_ : nullptr;
  }

  const paint::build::PaintTables& tables() const { return tables_; }
  // The display-list builds of all paints so far.
  std::uint64_t builds() const { return builds_; }
  EffectFeed& feed() { return feed_; }
  paint::WindowImages& images() { return images_; }
  TextFlights& text_flights() { return text_flights_; }
  const TextFlights& text_flights() const { return text_flights_; }

 private:
  // The first build, then rebuilds while the pending requests still move offsets; true
  // when a build queued events.
  // `gather` gathers the effect inputs afresh.
  template <class Gather>
  bool build_and_settle(paint::build::BuildInputs& in, const Gather& gather);
  bool build_once(const paint::build::BuildInputs& in);
  // Clears the marks whose words have all shown; true while one is still young on a
  // clock that runs.
  bool settle_reveals(const window_state::WindowState& window);

  paint::build::PaintTables tables_;
  NodeContent content_;
  paint::WindowImages images_;
  EffectFeed feed_;
  ObserverEvents observers_;
  TextFlights text_flights_;
  commit::ScrollStates* scrolls_ = nullptr;
  std::vector<runtime::scroll_requests::ScrollRequest>* pending_ = nullptr;
  commit::apply::LastPaint* last_paint_ = nullptr;
  commit::apply::motion::WordSchedules* reveals_ = nullptr;
  std::uint64_t builds_ = 0;
  std::uint16_t anim_why_ = 0;
  // The builds input's drawn tables and the next commit's record were last written from.
  SinceBuild published_;
  SinceBuild recorded_;
  bool scene_animating_ = false;  // the scene's last frame has motion still running
  std::optional<std::vector<paint::FilteredFootprint>> marked_glyphs_;
};

}  // namespace kelp::paint::feed
