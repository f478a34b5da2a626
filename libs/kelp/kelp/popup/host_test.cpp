// A window host's pop-up slot: menus offered to a platform service that
// declines them (this desktop's), or shows them and answers later, and the
// guard against callbacks that keep asking for menus while a window closes.
#include "kelp/popup/host.h"

#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/popup/queue.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::popup {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct Window {
  runtime::testing::BareWindow bare{{.text = true, .width = 320.0f, .height = 480.0f}};
  window_state::WindowState* rt = &bare.state();
  std::vector<std::string> answers;

  // The callback holds `this` and its own copy of the name. It appends "name:id" for a pick and
  // "name:-" for a cancel, so one vector shows both the outcome and the order.
  window_state::PopupCallback record(std::string name) {
    return [this, name](const el::HandlerStates&, std::optional<std::string_view> id, runtime::Tx&) {
      answers.push_back(name + ":" + (id ? std::string(*id) : "-"));
    };
  }
  void queue(std::string name) {
    rt->popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
        window_state::PopupMenu{}.push(window_state::MenuItem{.id = "a", .title = "A"}), window_state::PointAnchor{}, record(std::move(name))));
  }
};

TEST(HostPopup, ADeclinedOrWindowlessMenuIsCancelledAtOnce) {
  for (const bool has_window : {false, true}) {
    SCOPED_TRACE(has_window);
    Window w;
    HostPopup host;  // no service: every menu declined
    w.queue("one");
    w.queue("two");
    // One step works through the whole queue when menus are declined, and returns true because it
    // answered something. The second step finds nothing queued and returns false.
    EXPECT_TRUE(host.step(*w.rt, has_window, true));
    EXPECT_EQ(w.answers, (std::vector<std::string>{"one:-", "two:-"}));
    EXPECT_FALSE(host.step(*w.rt, has_window, true));
  }
}

TEST(HostPopup, AShownMenuIsAnsweredLater) {
  Window w;
  std::shared_ptr<PopupAnswer> shown;
  std::vector<std::array<float, 2>> replayed;
  // Returning true tells the host that the menu is up. The test keeps the shared cell, as a
  // platform service would, and fills in the answer afterwards.
  HostPopup host{.service = [&](const window_state::OpenPopup&, std::shared_ptr<PopupAnswer> cell) {
                   shown = std::move(cell);
                   return true;
                 },
                 .replay_press = [&](window_state::WindowState&, float x, float y) { replayed.push_back({x, y}); }};
  w.queue("m");
  EXPECT_TRUE(host.step(*w.rt, true, true));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(host.answer(*w.rt));  // still waiting
  // The queued menu holds just the item "a", so this pick can't be matched.
  shown->answer = Picked{"zz"};
  shown->replay_press = true;
  shown->press = {4, 5};
  CaptureStderr();
  EXPECT_TRUE(host.answer(*w.rt));
  // An id the menu lacks is reported and the menu cancelled instead.
  EXPECT_EQ(GetCapturedStderr(), "kelp: the pop-up menu has no item \"zz\"\n");
  EXPECT_EQ(w.answers, std::vector<std::string>{"m:-"});
  EXPECT_EQ(replayed, (std::vector<std::array<float, 2>>{{4, 5}}));
  // Reading the answer leaves Taken in the cell, so the next answer() call has nothing to apply
  // and the callback doesn't run twice.
  EXPECT_TRUE(std::holds_alternative<Taken>(shown->answer));
  EXPECT_FALSE(host.answer(*w.rt));
}

TEST(HostPopup, RunawayMenusWhileTheWindowGoesAreCutAfter64Cancels) {
  Window w;
  int asked = 0;
  // A std::function, since a lambda can't name itself and the callback has to queue the same kind
  // of request again.
  std::function<void()> ask = [&] {
    w.rt->popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
        window_state::PopupMenu{}.push(window_state::MenuItem{.id = "a", .title = "A"}), window_state::PointAnchor{},
        [&](const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx&) {
          ++asked;
          ask();  // every cancel asks for another menu
        }));
  };
  ask();
  HostPopup host;
  CaptureStderr();
  host.window_gone(*w.rt);
  EXPECT_EQ(GetCapturedStderr(),
            "kelp: pop-up menu callbacks kept asking for menus while their window went away; dropping 1\n");
  // Each cancel removes one request and adds one, so after 64 cancels a single request is left,
  // the one reported as dropped.
  EXPECT_EQ(asked, 64);
  EXPECT_TRUE(w.rt->popups.queue.empty());
  EXPECT_FALSE(w.rt->popups.open);

  Window calm;
  calm.queue("one");
  calm.queue("two");
  CaptureStderr();
  // The same host takes an ordinary window afterwards: two menus are far below the limit, so both
  // are cancelled in order and nothing is printed.
  host.window_gone(*calm.rt);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(calm.answers, (std::vector<std::string>{"one:-", "two:-"}));
}

}  // namespace
}  // namespace kelp::popup
