#pragma once
// How one drawing surface's frames are paced right now, with the short text the
// surface statistics line ends with.

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

namespace kelp::gpu {

struct Pacing {
  struct Idle {};
  struct DisplayLink {};
  struct Unpaced {};
  struct Vsync {};
  struct DisplayLinkFailed {
    std::int32_t code = 0;
  };
  std::variant<Idle, DisplayLink, Unpaced, Vsync, DisplayLinkFailed> mode;

  // Writes the text unchanged, whatever width or fill the stream holds; a failed
  // write shows in the stream's state and nothing else is reported.
  std::ostream& fmt(std::ostream& out) const;
  std::string text() const;
};

inline std::ostream& operator<<(std::ostream& out, const Pacing& pacing) { return pacing.fmt(out); }

}  // namespace kelp::gpu
