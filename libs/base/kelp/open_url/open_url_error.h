#pragma once
// Why a link was not opened: refused before the opener ran, or the opener
// could not start or ended in failure. Carried as the kind of a base::Error.

#include <string>
#include <variant>

namespace kelp::open_url {

struct OpenUrlError {
  struct Empty {};
  // Not an absolute link that a browser or mail program could take.
  struct Invalid {};
  // A scheme other than http, https and mailto.
  struct Scheme {
    std::string scheme;
  };
  // The system's text for a failed start, or how the opener ended.
  struct Failed {
    std::string text;
  };

  std::variant<Empty, Invalid, Scheme, Failed> what;

  std::string message() const;
};

}  // namespace kelp::open_url
