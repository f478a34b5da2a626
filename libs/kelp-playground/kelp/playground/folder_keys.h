#pragma once
// Restoring the playground's group list from a saved one.

#include <string>
#include <string_view>
#include <vector>

namespace kelp::playground::live {

// Keeps, in place and in order, the keys the saved list names (or, with
// `unnamed` set, the keys it does not name). Matching is exact and byte-wise.
std::vector<std::string_view> filter_folder_keys(std::vector<std::string_view> keys,
                                                 const std::vector<std::string>& stored, bool unnamed);

}  // namespace kelp::playground::live
