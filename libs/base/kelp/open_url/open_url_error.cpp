/*
 * Turns each kind of OpenUrlError into its message by visiting the variant. A new alternative
 * needs its own overload here, since std::visit does not compile while one is unhandled.
 */
#include "kelp/open_url/open_url_error.h"

namespace kelp::open_url {
namespace {

struct OpenUrlErrorText {
  std::string operator()(const OpenUrlError::Empty&) const { return "empty link"; }
  std::string operator()(const OpenUrlError::Invalid&) const { return "not a valid link"; }
  std::string operator()(const OpenUrlError::Scheme& s) const {
    return "links with the " + s.scheme + ": scheme can't be opened";
  }
  std::string operator()(const OpenUrlError::Failed& f) const { return "couldn't open the link: " + f.text; }
};

}  // namespace

std::string OpenUrlError::message() const { return std::visit(OpenUrlErrorText{}, what); }

}  // namespace kelp::open_url
