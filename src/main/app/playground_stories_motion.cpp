// The playground's motion story: a swatch that fades out and back in along a
// curve drawn through stops, quick at first and slow toward its end, when
// "Fade" is pressed.
#include <array>
#include <memory>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "kelp_motion/segment.h"
#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;

constexpr float kSwatchSide = 120;
constexpr float kFadeSeconds = 1.0f;
constexpr kelp::el::Color kSwatch{0.85f, 0.2f, 0.2f, 1};
// Each stop pairs a share of the time with a share of the change: 0.25 s into the one-second fade,
// 0.6 of it is done, so a swatch fading out is near opacity 0.4, and the last 0.4 takes the other
// 0.75 s. It must stay constexpr, as it is passed as a template argument.
constexpr std::array<kelp_motion::Stop, 3> kFadeStops{{{0.0f, 0.0f}, {0.25f, 0.6f}, {1.0f, 1.0f}}};

// make_state, state_view and the button's handler all name this type, so replacing it means
// changing all three.
struct FadeModel {
  bool faded = false;
};

class EasedFadeStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(FadeModel{});
  }
  El state_view(kelp::runtime::AppState& state, const kelp::playground::StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const bool faded = state.ref().as<FadeModel>().faded;
    El swatch = El().key("fade-swatch").size(kSwatchSide, kSwatchSide).background(kSwatch);
    swatch.visual_mut().prop_motion = base::Rc<kelp_motion::MotionSpec>::make(
        kelp_motion::MotionSpec::tween(kFadeSeconds, kelp_motion::Easing::from_stops<kFadeStops>()));
    // Only the end value is chosen here, 0 or 1; the tween set above supplies the values between.
    swatch = std::move(swatch).opacity(faded ? 0 : 1);
    // The handler captures nothing and changes only the model it is handed, so it holds no
    // reference to this call's locals.
    El fade = kelp_kit::Button::view({.label = "Fade", .kind = kelp_kit::ButtonKind::Neutral}, t)
                  .key("fade-toggle")
                  .on_press([](FadeModel& m, kelp::runtime::Tx&) { m.faded = !m.faded; });
    return stage_page(t, El::column().gap(12).child(std::move(swatch)).child(std::move(fade)));
  }
};

}  // namespace

std::vector<kelp::playground::RegisteredStory> motion_stories() {
  return {{.name = "Motion/Eased fade", .story = std::make_shared<EasedFadeStory>()}};
}

}  // namespace talvo::main
