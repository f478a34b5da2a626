// The window's paint pass hands the build the runtime's modal mask: while a modal is
// open, an element outside it records no input region, so presses there reach nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::NoState;
using testing::Window;

bool dialog_open = false;

el::El modal_view(el::StateRef) {
  el::El app = el::El::column().key("app").child(el::El().key("ok").size(120, 30).on_press([](NoState&, el::Tx&) {}));
  if (dialog_open) {
    app = std::move(app).child(el::El().key("dialog").size(100, 100).on_dismiss(el::DismissFlag::Off, [](NoState&, el::Tx&) {}));
  }
  return app;
}

TEST(ModalPaint, AnElementOutsideAnOpenModalRecordsNoInputRegion) {
  for (const bool open : {false, true}) {
    dialog_open = open;
    Window w(modal_view);
    w.frame(0);
    w.frame(0.01);
    ASSERT_EQ(w.rt.input.modal.has_value(), open);
    const commit::NodeId ok = w.node("ok").id;
    const auto& hits = w.road.tables().regions.hits;
    const bool recorded = std::ranges::any_of(hits, [&](const kelp::paint::build::HitRegion& r) { return r.node == ok; });
    EXPECT_EQ(recorded, !open) << (open ? "with the dialog open" : "without a dialog");
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
