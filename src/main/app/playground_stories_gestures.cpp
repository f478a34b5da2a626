// The playground's gesture story: a picture that a touchpad pinch (or Control and
// the wheel) zooms and a turn of the fingers turns. The picture grows and shrinks
// with the pinch's spread, between half and three times its size, the caption
// under it says how far it is zoomed and turned, and a double press on its frame
// puts it back as it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;

constexpr float kPictureSide = 120;
constexpr float kLeastZoom = 0.5f, kMostZoom = 3.0f;
constexpr kelp::el::Color kPictureFill{0.25f, 0.45f, 0.85f, 1};

struct PictureModel {
  float zoom = 1;
  float turn = 0;  // degrees, clockwise
};

std::string caption(const PictureModel& m) {
  const long percent = std::lround(m.zoom * 100);
  const long degrees = std::lround(m.turn);
  return "Zoomed to " + std::to_string(percent) + " %, turned " + std::to_string(degrees) + "°";
}

class PinchStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(PictureModel{});
  }
  El state_view(kelp::runtime::AppState& state, const kelp::playground::StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const PictureModel& m = state.ref().as<PictureModel>();
    const float side = kPictureSide * m.zoom;
    // The frame takes the gestures over the whole of the largest picture, so a
    // pinch that shrinks the picture away from under the pointer goes on; its
    // double press is what the pointer finds there.
    El frame = El::column()
                   .key("pinch-frame")
                   .size(kPictureSide * kMostZoom, kPictureSide * kMostZoom)
                   .align_items(kelp::el::item_align::center)
                   .justify_content(kelp::el::content_align::center)
                   .on_magnify([](PictureModel& p, float change, kelp::runtime::Tx&) {
                     p.zoom = std::clamp(p.zoom + change, kLeastZoom, kMostZoom);
                   })
                   .on_rotate([](PictureModel& p, float degrees, kelp::runtime::Tx&) { p.turn += degrees; })
                   .on_double_press([](PictureModel& p, kelp::runtime::Tx&) { p = PictureModel{}; })
                   .child(El().key("pinch-picture").size(side, side).radius(8).background(kPictureFill));
    return stage_page(t, El::column()
                             .gap(12)
                             .align_items(kelp::el::item_align::center)
                             .child(std::move(frame))
                             .child(El::text(caption(m)).key("pinch-caption").color(t.colors.text)));
  }
};

}  // namespace

std::vector<kelp::playground::RegisteredStory> gesture_stories() {
  return {{.name = "Gestures/Pinch and turn", .story = std::make_shared<PinchStory>()}};
}

}  // namespace talvo::main
