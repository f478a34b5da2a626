#pragma once
// Whether the desktop has a tray host: asked of org.kde.StatusNotifierWatcher
// before a tray icon is made.

#include <chrono>
#include <expected>

#include "base/error.h"

namespace talvo::tray {

// Nothing when a host is registered; "This desktop has no tray host" when the
// watcher says none is, "The desktop tray did not respond" when it does not
// answer within `limit`, or the D-Bus failure.
std::expected<void, base::Error> probe_tray_host(std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace talvo::tray
