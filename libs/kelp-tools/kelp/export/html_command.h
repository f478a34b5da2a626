#pragma once
// Pieces of the tooling's HTML command around the page export: the widths
// it lays the view out at, and the line it reports when the page is written.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::export_ {

// Ascending in the total order of floats, repeated values removed.
std::vector<float> html_widths(std::vector<float> requested);

// "kelp: wrote page.html (12 elements, widths [360.0, 640.0])" and a line feed.
std::string wrote_message(std::string_view path, std::size_t elements, std::span<const float> widths);

}  // namespace kelp::export_
