#pragma once
// The rows of virtual stacks that the text selection keeps outside their
// windows, as the view step meets them. Such a row is built all the same, and
// its texts are recorded afresh, so that the selection reads what the row
// holds now; the records are the selection's, behind this port.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/el_fwd.h"

namespace kelp::commit {

// Where a row built outside its stack's window sits.
struct KeptRowPlace {
  std::string_view stack_path;
  std::string_view row_key;
  std::uint64_t row = 0;
  std::optional<std::string_view> scope;  // the stack's selection scope
  bool hidden = false;                    // the stack yields no texts
};

class KeptRowsPort {
 public:
  virtual ~KeptRowsPort() = default;
  // The keys of the rows kept of the stack at `stack_path`, each once; none
  // when nothing of that stack is kept. Recording rows leaves them in place.
  virtual const std::vector<std::string>* keys(std::string_view stack_path) = 0;
  // Replaces what is kept of the row at `place` (one of the keys above) by
  // what its element `row` holds now.
  virtual void record(const el::El& row, const KeptRowPlace& place) = 0;
};

}  // namespace kelp::commit
