/*
 * Keeps link details in a shared record that is copied before a change when others hold it, and
 * wipes the title and tooltip when a record dies.
 */
#include "kelp/el/link_details.h"

#include <utility>

#include "kelp/el/wipe.h"

namespace kelp::el {

namespace {

// Moving from an optional leaves it engaged, so the constructor's call still reaches the
// moved-from strings.
void wipe_strings(LinkDetails& d) {
  if (d.title) wipe(*d.title);
  if (d.tooltip) wipe(*d.tooltip);
}

}  // namespace

SharedLinkDetails::SharedLinkDetails(LinkDetails details) : held_(std::make_shared<Held>(std::move(details))) {
  // What short strings leave in the moved-from details is cleared too.
  wipe_strings(details);
}

LinkDetails& SharedLinkDetails::mut() {
  if (!held_) {
    held_ = std::make_shared<Held>(LinkDetails{});
  } else if (held_.use_count() > 1) {
    held_ = std::make_shared<Held>(held_->details);
  }
  return held_->details;
}

SharedLinkDetails::Held::~Held() { wipe_strings(details); }

constinit const LinkDetails SharedLinkDetails::kDefaults{};

}  // namespace kelp::el
