#include "updates/updates.h"

namespace talvo::updates {

// The release configuration names the feed (TALVO_UPDATE_FEED at build time).
const char* default_feed_url() { return TALVO_UPDATE_FEED; }

}  // namespace talvo::updates
