#pragma once
// The update channel the user chose, and the file "update-channel" in the data
// folder that keeps the choice.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"

namespace talvo::updates {

enum class UpdateChannel { stable, nightly, unavailable };

// "linux-stable" or "linux-nightly"; none for unavailable.
std::optional<std::string> feed_channel_name(UpdateChannel channel);

// The saved choice: exactly "stable" or "nightly" after trimming white space;
// anything else, a missing file or an unreadable folder is no choice.
std::optional<UpdateChannel> read_channel_choice(const std::filesystem::path& data_dir);

// Creates the folder when missing and replaces the file with the channel's word.
std::expected<void, base::Error> write_channel_choice(const std::filesystem::path& data_dir, UpdateChannel channel);

}  // namespace talvo::updates
