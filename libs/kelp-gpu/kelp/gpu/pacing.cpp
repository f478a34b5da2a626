#include "kelp/gpu/pacing.h"

#include <sstream>

namespace kelp::gpu {
namespace {

void put(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Text {
  std::string operator()(Pacing::Idle) const { return "idle"; }
  std::string operator()(Pacing::DisplayLink) const { return "display link"; }
  std::string operator()(Pacing::Unpaced) const { return "unpaced"; }
  std::string operator()(Pacing::Vsync) const { return "vsync"; }
  std::string operator()(Pacing::DisplayLinkFailed f) const {
    return "display link failed (" + std::to_string(f.code) + ")";
  }
};

}  // namespace

std::ostream& Pacing::fmt(std::ostream& out) const {
  // A field width would pad the next output; the mode's text is never padded.
  out.width(0);
  put(out, std::visit(Text{}, mode));
  return out;
}

std::string Pacing::text() const { return std::visit(Text{}, mode); }

}  // namespace kelp::gpu
