#pragma once
// Restoring the playground's open story folders from a stored folder list.

#include <string>
#include <string_view>
#include <vector>

namespace kelp::playground::live {

// Keeps, in place and in order, the keys the stored list names (or, when folders are
// open by default, the keys it does not name). Matching is exact and byte-wise.
std::vector<std::string_view> filter_folder_keys(std::vector<std::string_view> keys,
                                                 const std::vector<std::string>& stored,
                                                 bool folders_open_by_default);

}  // namespace kelp::playground::live
