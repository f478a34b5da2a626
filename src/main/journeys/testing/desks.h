#pragma once
// The two desks' starts, behind Desk::start.

#include <filesystem>
#include <memory>
#include <string>

#include "main/journeys/testing/desk.h"

namespace talvo::journeys::testing {

// Each gives the desk, and in `failure` why it could not start (empty when it did).
std::unique_ptr<Desk> start_x11_desk(const std::filesystem::path& folder, std::string& failure);
std::unique_ptr<Desk> start_sway_desk(const std::filesystem::path& folder, std::string& failure);

}  // namespace talvo::journeys::testing
