#pragma once
// The transcript formatting switches, kept in the settings and synchronised
// with the account.

#include <cstdint>

namespace talvo::history {

enum class NumbersMode : std::uint8_t { auto_, words, digits };

struct OutputSettings {
  bool spoken_formatting = true;
  bool spoken_symbols = true;
  bool self_corrections = true;
  bool formatting = true;
  NumbersMode numbers = NumbersMode::auto_;
  bool smart_spacing = true;

  bool operator==(const OutputSettings&) const = default;
};

}  // namespace talvo::history
