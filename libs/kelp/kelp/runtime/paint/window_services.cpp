/*
 * Builds on the commit driver's services, adding a painter, input and selection, and passes the
 * painter addresses inside the driver so both work on the same scroll, motion and last-paint
 * state.
 */
#include "kelp/runtime/paint/window_services.h"

#include "kelp/services/input_service.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/reads/read_service.h"
#include "kelp/services/selection_service.h"

namespace kelp::runtime::paint {

runtime::Services window_services() {
  runtime::Services s = runtime::commit_driver::window_services();
  auto paint = std::make_unique<PaintRoad>();
  // These addresses hold only as long as the driver that s.commit owns.
  if (auto* driver = dynamic_cast<runtime::commit_driver::Driver*>(s.commit.get())) {
    paint->read_scrolls(&driver->state.scroll_states);
    paint->settle_pending(&driver->state.pending_scroll.requests);
    // Tested separately, so a driver with another kind of motion still shares its scrolls, last
    // paint and image sizes.
    if (auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver->motion())) {
      paint->feed().growth().read(&motion->follow_stacks(), &motion->row_followers());
      paint->feed().flights().read(&motion->flight_state());
      paint->read_reveals(&motion->word_schedules());
    }
    paint->write_last_paint(&driver->state.last_paint);
    paint->drop_exits_of(driver);
    // Image boxes take their ratio from the pictures painting decodes.
    driver->retained.image_sizes = &paint->images().sizes();
  }
  if (auto* reads = dynamic_cast<runtime::ReadService*>(s.reads.get())) reads->watch_images(&paint->images().sizes());
  // Comes after the wiring because the move empties `paint`; the PaintRoad itself stays put, so
  // addresses taken from it remain valid.
  s.paint = std::move(paint);
  s.input = services::input_service();
  s.selection = services::selection_service();
  return s;
}

}  // namespace kelp::runtime::paint
