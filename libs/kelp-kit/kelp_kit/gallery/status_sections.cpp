/*
 * Builds the status card section and the dialog section. Cards are returned as elements and become
 * rows directly. The dialog instead writes its parts into a vector of layers, which are then
 * placed in a clipped frame, and that frame is the section's only row.
 */
#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/checkbox.h"
#include "kelp_kit/gallery/gallery_cells.h"
#include "kelp_kit/gallery/gallery_sections.h"
#include "kelp_kit/status/dialog.h"
#include "kelp_kit/status/status_card.h"

namespace kelp_kit::gallery {

El status_card_section(const KitTheme& theme) {
  std::vector<El> actions;
  actions.push_back(Button::view({.label = "Undo", .size = 2, .kind = ButtonKind::Outline}, theme).key("undo"));
  std::vector<El> rows;
  // The card with the optional parts filled in. The icon slot is dereferenced here, so the theme
  // must have set it before the gallery is built. `close` is given as an empty set of modifiers,
  // so it is present but adds no behaviour.
  rows.push_back(StatusCard::view({.icon = El::icon(theme.icons.icon_check->drawing, 16).color(theme.colors.success),
                                   .title = "Report sent",
                                   .actions = std::move(actions),
                                   .key = "card-full",
                                   .description = "Thanks. It helps Talvo get better.",
                                   .close = Modifiers{}},
                                  theme));
  // The opposite case: only a title and a key.
  rows.push_back(StatusCard::view({.title = "Copied", .key = "card-title"}, theme));
  return section("status-cards", "Status card", 320, std::move(rows), theme);
}

El dialog_section(const KitTheme& theme) {
  // The frame is as wide as the status cards, and the dialog's maximum width of 288 leaves 32
  // points of it free, or 16 on either side when centred.
  constexpr float frame_width = 320, frame_height = 160;
  std::vector<El> body;
  body.push_back(Checkbox::view({.label = "Send this recording too", .checked = true}, theme)
                     .key("send-recording")
                     .padding_x(16)
                     .padding_bottom(16));
  std::vector<El> layers;
  // The result arrives in `layers`, so this call must come before the frame takes them. `dismiss`
  // returns the element unchanged: a modifier is supplied, but it attaches nothing.
  Dialog::view({.key = "gallery",
                .title = "Report a problem",
                .body = std::move(body),
                .description = "Tell us what went wrong.",
                .dismiss = ElementModifier([](El panel) { return panel; }),
                .max_width = 288,
                .open = true,
                .content_height = true},
               theme, layers);
  // The dialog's scrim and layer cover their container: here a frame of
  // their own, so that the dialog shows beside the other controls.
  El frame = El::group().key("dialog-frame").size(frame_width, frame_height).clip().children(std::move(layers));
  std::vector<El> rows;
  rows.push_back(std::move(frame));
  return section("dialog", "Dialog", frame_width, std::move(rows), theme);
}

}  // namespace kelp_kit::gallery
